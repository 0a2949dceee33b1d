/*
 * Finds the user's home directory and tests whether a path names an existing entry that is not a
 * directory, using POSIX calls directly.
 */
#include "platform/HomeDir.h"

#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

QString HomeDir()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

bool FileExists(const QString &path)
{
    struct stat info;
    // An empty path is refused before any call, and stat follows symbolic links, so the test
    // applies to the link's target.
    return !path.isEmpty()
           && stat(QFile::encodeName(path).constData(), &info) == 0
           && !S_ISDIR(info.st_mode);
}
