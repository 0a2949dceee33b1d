#pragma once

#include <QByteArray>
#include <QString>

// The largest settings or list file that is read: far above any real one (a
// list of a million long paths is some hundred megabytes), and far below
// what would exhaust memory.
constexpr qint64 MaxWholeFileSize = qint64(1) << 30;

// Reads a whole file. A missing file (or a dangling link) reads as empty and
// succeeds. Only a regular file of at most MaxWholeFileSize bytes is read: a
// folder, a named pipe, a socket or a device is refused at once, without
// waiting for input that may never come. A file that cannot be read gives
// false and the reason; error is left empty on success.
bool ReadWholeFile(const QString &path, QByteArray *bytes, QString *error);

// Replaces a file as a whole: the bytes go to a temporary file in the same
// folder, which is synced to disk, takes the old file's permissions and,
// where the process may, its owner and group, and is then renamed over the
// old one; the folder is synced after the rename. A failure or a crash at
// any point leaves either the old file or the new one, whole. A symbolic
// link is written through to its target. A file with several hard links is
// replaced under the name written only: its other names keep the old
// contents, since writing in place could leave it cut off. Anything but a
// regular file in place of the file is refused, as is a file the process may
// not write.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error);
