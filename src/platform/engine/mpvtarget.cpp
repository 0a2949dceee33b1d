#include "platform/engine/mpvtarget.h"

#include "platform/files/HomeDir.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace libmpv {

namespace {

// A line break would reach the request that http sends.
bool isWellFormedWebAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http://"))
           && std::none_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

LoadTarget loadTarget(const QString &path)
{
    // The player takes every entry that begins "http:" for a web address.
    if (path.startsWith(QLatin1String("http:")))
        return isWellFormedWebAddress(path) ? LoadTarget{path.toUtf8(), true} : LoadTarget{};
    const QByteArray local = QFile::encodeName(LocalFilePath(path));
    struct stat info;
    if (local.isEmpty() || stat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {local, false};
}

} // namespace libmpv
