/*
 * Converts whole files between bytes and text in UTF-8 or either UTF-16 byte order, told apart by
 * the byte-order mark, so that bytes that are not valid text survive a read and rewrite.
 * DecodeText tries Qt's strict UTF-8 decoder first and falls back to a byte-keeping one, whose
 * lone surrogates the encoder turns back into the same bytes. TextEncoder grows one buffer through
 * reserve(), and each write then advances used_.
 */
#include "platform/files/TextFile.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

QString decodeUtf16(QByteArrayView bytes, bool littleEndian, QByteArray *oddByte)
{
    const qsizetype units = bytes.size() / 2;
    // With an odd byte count the last byte is no unit: 7 bytes after the mark give 3 units and an
    // odd byte.
    QString text(units, Qt::Uninitialized);
    if (littleEndian)
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    else
        qFromBigEndian<char16_t>(bytes.data(), units, text.data());
    *oddByte = bytes.sliced(2 * units).toByteArray();
    return text;
}

// A byte that belongs to no well-formed UTF-8 sequence is held as the lone
// low surrogate U+DC00 + byte. Well-formed text never holds such a unit, so
// the encoder can write the very byte back: a list or settings file with a
// stray Latin-1 name survives a rewrite unchanged.
constexpr char16_t keptByteBase = 0xDC00;

bool isKeptByte(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    // Bytes below 0x80 are always valid ASCII, so only U+DC80..U+DCFF can hold a kept byte; the
    // low half of a real surrogate pair is not one.
    return u >= keptByteBase + 0x80 && u <= keptByteBase + 0xFF
           && (i == 0 || !text[i - 1].isHighSurrogate());
}

QString decodeUtf8KeepingBytes(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // Every byte gives at most one UTF-16 unit.
    QString text(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype used = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = p[i];
        int length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        }
        // Leads 0x80..0xC1 and 0xF5..0xFF leave length 0 and fail here, as does a sequence running
        // past the end, so a character cut off at the very end is kept byte by byte.
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        if (ok && length == 3)
            ok = c >= 0x800 && (c < 0xD800 || c > 0xDFFF);
        if (ok && length == 4)
            ok = c >= 0x10000 && c <= 0x10FFFF;
        if (!ok) {
            // Only the lead byte is consumed, so the bytes after it are judged again on their own:
            // "caf\xE9" gives "caf" and U+DCE9.
            out[used++] = char16_t(keptByteBase + lead);
            ++i;
            continue;
        }
        if (c > 0xFFFF) {
            out[used++] = QChar::highSurrogate(c);
            out[used++] = QChar::lowSurrogate(c);
        } else {
            out[used++] = char16_t(c);
        }
        i += length;
    }
    text.truncate(used);
    return text;
}

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

} // namespace

QString DecodeText(QByteArrayView bytes, TextFormat *format)
{
    TextFormat found;
    QString text;
    if (startsWith(bytes, {0xFF, 0xFE})) {
        found.encoding = TextEncoding::Utf16LE;
        text = decodeUtf16(bytes.sliced(2), true, &found.oddByte);
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        found.encoding = TextEncoding::Utf16BE;
        text = decodeUtf16(bytes.sliced(2), false, &found.oddByte);
    } else {
        if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
            bytes = bytes.sliced(3);
        // A second mark is text; QString::fromUtf8 would drop it too.
        // Stateless: a character cut off at the very end is an error, not
        // input held back for more bytes that never come.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        text = decoder(bytes);
        // Decoding a second time only when the strict decoder reports an error keeps well-formed
        // text to one pass.
        if (decoder.hasError())
            text = decodeUtf8KeepingBytes(bytes);
    }
    if (format)
        *format = found;
    return text;
}

TextEncoder::TextEncoder(const TextFormat &format, qsizetype expectedLength)
    : encoding_(format.encoding)
    , oddByte_(format.oddByte)
    , utf8_(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless)
{
    switch (encoding_) {
    case TextEncoding::Utf8:
        // Every encoding is written with its mark, UTF-8 included, even for a file read without
        // one; up to 3 bytes per UTF-16 unit are reserved.
        std::memcpy(reserve(3 + 3 * expectedLength), "\xEF\xBB\xBF", 3);
        used_ = 3;
        break;
    case TextEncoding::Utf16LE:
        std::memcpy(reserve(2 + 2 * expectedLength), "\xFF\xFE", 2);
        used_ = 2;
        break;
    case TextEncoding::Utf16BE:
        std::memcpy(reserve(2 + 2 * expectedLength), "\xFE\xFF", 2);
        used_ = 2;
        break;
    }
}

char *TextEncoder::reserve(qsizetype bytes)
{
    // Growing to at least double keeps repeated small appends cheap; the returned pointer is where
    // the next bytes go, and the caller must advance used_ itself.
    if (used_ + bytes > bytes_.size())
        bytes_.resize(std::max(used_ + bytes, 2 * bytes_.size()));
    return bytes_.data() + used_;
}

TextEncoder &TextEncoder::operator<<(QStringView text)
{
    switch (encoding_) {
    case TextEncoding::Utf8: {
        // Runs of text between kept bytes, each kept byte as it was read.
        qsizetype start = 0;
        // The loop runs one past the end so that the last run is flushed: "ab", U+DCE9, "c" writes
        // "ab", the byte 0xE9, then "c".
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool kept = i < text.size() && isKeptByte(text, i);
            if (!kept && i < text.size())
                continue;
            const QStringView run = text.sliced(start, i - start);
            char *out = reserve(utf8_.requiredSpace(run.size()) + 1);
            out = utf8_.appendToBuffer(out, run);
            if (kept)
                *out++ = char(text[i].unicode() - keptByteBase);
            // used_ is recomputed from the pointer, because appendToBuffer reports only where it
            // stopped.
            used_ = out - bytes_.constData();
            start = i + 1;
        }
        break;
    }
    case TextEncoding::Utf16LE:
        // UTF-16 units go out as they are, unpaired surrogates included.
        qToLittleEndian<char16_t>(text.utf16(), text.size(), reserve(2 * text.size()));
        used_ += 2 * text.size();
        break;
    case TextEncoding::Utf16BE:
        qToBigEndian<char16_t>(text.utf16(), text.size(), reserve(2 * text.size()));
        used_ += 2 * text.size();
        break;
    }
    return *this;
}

QByteArray TextEncoder::take()
{
    // The odd byte goes last, after all the text, where DecodeText found it.
    if (!oddByte_.isEmpty()) {
        std::memcpy(reserve(oddByte_.size()), oddByte_.constData(), oddByte_.size());
        used_ += oddByte_.size();
    }
    bytes_.truncate(used_);
    used_ = 0;
    return std::exchange(bytes_, QByteArray());
}

QByteArray EncodeText(QStringView text, const TextFormat &format)
{
    return (TextEncoder(format, text.size()) << text).take();
}
