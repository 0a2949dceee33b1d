#pragma once

#include "platform/TextFile.h"

#include <QStringList>

// The play list's file: one entry per line, taken and written without any
// change or trimming.
namespace ListFile {

// Entries of the given file contents. Lines end at CR, LF or CR LF; a break
// at the very end adds no entry, an empty line elsewhere is an empty entry.
QStringList decode(QByteArrayView data, TextEncoding *encoding = nullptr);

// The byte-order mark, then every entry followed by LF.
QByteArray encode(const QStringList &entries, TextEncoding encoding);

// Reads the file; a missing file gives no entries, in UTF-8. When the file
// exists but cannot be read, error receives the reason; otherwise it is
// left empty.
QStringList load(const QString &path, TextEncoding *encoding, QString *error = nullptr);

// Replaces the file as a whole; on failure the old file stays as it was and
// error receives the reason.
bool save(const QString &path, const QStringList &entries, TextEncoding encoding,
          QString *error = nullptr);

} // namespace ListFile
