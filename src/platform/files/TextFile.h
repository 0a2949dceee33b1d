#pragma once

#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

// The encodings of the player's own text files, told apart by their
// byte-order mark; a file without a mark is UTF-8.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE };

// How a file's text lies in its bytes: the encoding and, in UTF-16, a lone
// last byte. That byte is half a character, no part of the text; it is kept
// apart and written back as the file's last byte, so that nothing is lost.
struct TextFormat {
    TextFormat(TextEncoding encoding = TextEncoding::Utf8) : encoding(encoding) {}
    TextEncoding encoding;
    QByteArray oddByte;
};

// Decodes a whole file's bytes, removing the byte-order mark, and reports the
// form found; nothing fails. In UTF-8, each byte of a malformed or incomplete
// sequence (also one cut off at the very end) is held as the lone surrogate
// U+DC80..U+DCFF, which encoding to UTF-8 turns back into that byte, so such
// text is written back as it was read. In UTF-16, unpaired surrogates stay
// as they are.
QString DecodeText(QByteArrayView bytes, TextFormat *format = nullptr);

// The text in the given form, preceded by that encoding's byte-order mark.
// A byte held by DecodeText goes back into UTF-8 as that byte.
QByteArray EncodeText(QStringView text, const TextFormat &format);

// Builds a file's bytes piece by piece in one buffer, the byte-order mark
// first, without first joining the pieces into one string; take() ends the
// bytes with the form's odd byte.
class TextEncoder {
public:
    TextEncoder(const TextFormat &format, qsizetype expectedLength = 0);
    TextEncoder &operator<<(QStringView text);
    QByteArray take();

private:
    char *reserve(qsizetype bytes);

    TextEncoding encoding_;
    QByteArray oddByte_;
    QStringEncoder utf8_;
    QByteArray bytes_;
    qsizetype used_ = 0;
};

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
