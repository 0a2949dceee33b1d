#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

// The encodings of the player's own text files, told apart by their
// byte-order mark; a file without a mark is UTF-8.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE };

// Decodes a whole file's bytes, removing the byte-order mark, and reports the
// encoding found; nothing fails. In UTF-8, each byte of a malformed sequence
// is held as the lone surrogate U+DC80..U+DCFF, which encoding to UTF-8 turns
// back into that byte, so such text is written back as it was read. In
// UTF-16, unpaired surrogates stay as they are; a lone last byte becomes
// U+FFFD.
QString DecodeText(QByteArrayView bytes, TextEncoding *encoding = nullptr);

// The text in the given encoding, preceded by that encoding's byte-order mark.
// A byte held by DecodeText goes back into UTF-8 as that byte.
QByteArray EncodeText(QStringView text, TextEncoding encoding);

// Builds a file's bytes piece by piece in one buffer, the byte-order mark
// first, without first joining the pieces into one string.
class TextEncoder {
public:
    TextEncoder(TextEncoding encoding, qsizetype expectedLength = 0);
    TextEncoder &operator<<(QStringView text);
    QByteArray take();

private:
    char *reserve(qsizetype bytes);

    TextEncoding encoding_;
    QStringEncoder utf8_;
    QByteArray bytes_;
    qsizetype used_ = 0;
};

// Reads a whole file. A missing file (or a dangling link) reads as empty and
// succeeds; a file that exists but cannot be read gives false and the reason.
// error is left empty on success.
bool ReadWholeFile(const QString &path, QByteArray *bytes, QString *error);

// Replaces a file as a whole: the bytes go to a temporary file in the same
// folder, which is then renamed over the old one, so a failure leaves the old
// file untouched. A symbolic link is written through to its target.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error);

// Calls f(QStringView line) for every line of text; lines end at CR, LF or
// CR LF, and a break at the very end starts no further line.
template <typename F>
void ForEachLine(QStringView text, F &&f)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        f(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        f(text.sliced(start));
}
