#pragma once

#include "platform/files/TextFile.h"

#include <QStringList>

// The play list's file: one entry per line, taken and written without any
// change or trimming.
namespace ListFile {

// Entries of the given file contents. Lines end at CR, LF or CR LF; a break
// at the very end adds no entry, an empty line elsewhere is an empty entry.
QStringList decode(QByteArrayView data, TextFormat *format = nullptr);

// The byte-order mark, then every entry followed by LF, then the form's odd
// byte.
QByteArray encode(const QStringList &entries, const TextFormat &format);

// False for an entry that no line can hold: one with a line break (CR or LF)
// in it would come back as several entries.
bool canHold(QStringView entry);

// Reads the file; a missing file gives no entries, in UTF-8. When the file
// exists but cannot be read, error receives the reason; otherwise it is
// left empty.
QStringList load(const QString &path, TextFormat *format, QString *error = nullptr);

// Replaces the file as a whole; on failure the old file stays as it was and
// error receives the reason.
bool save(const QString &path, const QStringList &entries, const TextFormat &format,
          QString *error = nullptr);

} // namespace ListFile
