/*
 * Converts play-list entries to and from file bytes through the text-file helpers, which detect
 * the file's encoding and write it back in that encoding.
 */
#include "platform/ListFile.h"

namespace ListFile {

QStringList decode(QByteArrayView data, TextEncoding *encoding)
{
    const QString text = DecodeText(data, encoding);
    QStringList entries;
    ForEachLine(text, [&](QStringView line) { entries.append(line.toString()); });
    return entries;
}

QByteArray encode(const QStringList &entries, TextEncoding encoding)
{
    // The entries' lengths plus one for each line break size the encoder's buffer in advance;
    // entries of 3 and 5 characters give 10.
    qsizetype length = 0;
    for (const QString &entry : entries)
        length += entry.size() + 1;
    TextEncoder encoder(encoding, length);
    for (const QString &entry : entries)
        encoder << entry << u"\n";
    return encoder.take();
}

QStringList load(const QString &path, TextEncoding *encoding, QString *error)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, &bytes, error)) {
        // A missing file succeeds with empty bytes and goes on to decode, which also reports
        // UTF-8; only a read failure is handled here.
        if (encoding)
            *encoding = TextEncoding::Utf8;
        return {};
    }
    return decode(bytes, encoding);
}

bool save(const QString &path, const QStringList &entries, TextEncoding encoding, QString *error)
{
    return WriteWholeFile(path, encode(entries, encoding), error);
}

} // namespace ListFile
