#pragma once

#include <QByteArray>
#include <QString>

namespace libmpv {

// What libmpv is given to open for a path that the player loads.
struct LoadTarget {
    QByteArray name;          // as loadfile takes it; empty: nothing is opened
    bool webAddress = false;  // read over http, not from the file system
};

// A web address (a path beginning "http:") goes as it is when it begins
// "http://" and holds no control character. Anything else goes only as the
// absolute path of a regular file (LocalFilePath()), which libmpv cannot
// take for a protocol, a filter graph or standard input. The name is empty
// for any other web address and for a path that names no regular file:
// missing, a folder, a named pipe, a device or a socket, which libmpv would
// wait on or read without end.
LoadTarget loadTarget(const QString &path);

} // namespace libmpv
