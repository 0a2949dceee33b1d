/*
 * Reads and writes lists with one entry per line, using the shared text decoding, line splitting
 * and whole-file reading and writing.
 */
#include "platform/files/ListFile.h"

namespace ListFile {

QStringList decode(QByteArrayView data, TextFormat *format)
{
    const QString text = DecodeText(data, format);
    QStringList entries;
    ForEachLine(text, [&](QStringView line) { entries.append(line.toString()); });
    return entries;
}

QByteArray encode(const QStringList &entries, const TextFormat &format)
{
    // Each entry plus its LF, as a size hint for the encoder's buffer: entries "ab" and "c" give
    // 5.
    qsizetype length = 0;
    for (const QString &entry : entries)
        length += entry.size() + 1;
    TextEncoder encoder(format, length);
    for (const QString &entry : entries)
        encoder << entry << u"\n";
    return encoder.take();
}

bool canHold(QStringView entry)
{
    return !entry.contains(u'\n') && !entry.contains(u'\r');
}

QStringList load(const QString &path, TextFormat *format, QString *error)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, &bytes, error)) {
        // A failed read resets the form to plain UTF-8, so a later save does not reuse a stale
        // one.
        if (format)
            *format = TextFormat();
        return {};
    }
    return decode(bytes, format);
}

bool save(const QString &path, const QStringList &entries, const TextFormat &format, QString *error)
{
    return WriteWholeFile(path, encode(entries, format), error);
}

} // namespace ListFile
