/*
 * Turns user-given paths into absolute local paths and checks for a file there; the home directory
 * comes from the environment, with the password database as the fallback.
 */
#include "platform/files/HomeDir.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

QString HomeDir()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    // Reached only when HOME is unset or empty; a missing entry or home field gives an empty
    // string.
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

QString LocalFilePath(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return QString();
    if (path.startsWith(QLatin1Char('/')))
        return path;
    // Joined, not cleaned: "a/../b" must stay what the system makes of it
    // when a is a symbolic link.
    const QString folder = QDir::currentPath();
    if (!folder.startsWith(QLatin1Char('/')))
        return QString();
    // The check keeps "/" from doubling when the working directory is the root: "/" and "a" give
    // "/a".
    return folder.endsWith(QLatin1Char('/')) ? folder + path : folder + QLatin1Char('/') + path;
}

bool FileExists(const QString &path)
{
    const QString local = LocalFilePath(path);
    struct stat info;
    return !local.isEmpty()
           && stat(QFile::encodeName(local).constData(), &info) == 0
           && !S_ISDIR(info.st_mode);
}
