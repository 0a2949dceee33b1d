/*
 * Decodes file bytes to text by their byte-order mark, encodes text back with a mark, and reads or
 * writes whole files. DecodeText picks UTF-16 little- or big-endian from a two-byte mark, treats
 * everything else as UTF-8 and reports the encoding it chose. TextEncoder writes the mark first,
 * then appends pieces to one growing buffer until take() hands that buffer over. ReadWholeFile
 * treats a missing file as empty, and WriteWholeFile replaces a file only once every byte has been
 * written.
 */
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

QString decodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    const qsizetype units = bytes.size() / 2;
    // An odd byte count gets one extra character: 5 bytes give 2 code units plus the replacement
    // character, 3 characters in all.
    QString text(units + (bytes.size() % 2), Qt::Uninitialized);
    if (littleEndian)
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    else
        qFromBigEndian<char16_t>(bytes.data(), units, text.data());
    // A lone trailing byte is half a character: keep a trace of it.
    if (bytes.size() % 2)
        text[units] = QChar::ReplacementCharacter;
    return text;
}

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    // A view shorter than the mark never matches, so the loop never reads past its end.
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

} // namespace

QString DecodeText(QByteArrayView bytes, TextEncoding *encoding)
{
    // Bytes without any mark count as UTF-8, so UTF-8 with and without its mark report the same
    // encoding.
    TextEncoding found = TextEncoding::Utf8;
    QString text;
    if (startsWith(bytes, {0xFF, 0xFE})) {
        found = TextEncoding::Utf16LE;
        text = decodeUtf16(bytes.sliced(2), true);
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        found = TextEncoding::Utf16BE;
        text = decodeUtf16(bytes.sliced(2), false);
    } else {
        if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
            bytes = bytes.sliced(3);
        // A second mark is text; QString::fromUtf8 would drop it too.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text = decoder(bytes);
    }
    if (encoding)
        *encoding = found;
    return text;
}

TextEncoder::TextEncoder(TextEncoding encoding, qsizetype expectedLength)
    : encoding_(encoding)
    , utf8_(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless)
{
    switch (encoding_) {
    case TextEncoding::Utf8:
        // UTF-8 needs at most three bytes per UTF-16 unit and UTF-16 exactly two, so the buffer is
        // sized for that worst case plus the mark; 10 characters reserve 33 bytes in UTF-8.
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
    // The buffer grows to at least double its size, so many small appends copy it only a few
    // times; the returned pointer stays valid only until the next growth.
    if (used_ + bytes > bytes_.size())
        bytes_.resize(std::max(used_ + bytes, 2 * bytes_.size()));
    return bytes_.data() + used_;
}

TextEncoder &TextEncoder::operator<<(QStringView text)
{
    switch (encoding_) {
    case TextEncoding::Utf8: {
        char *out = reserve(utf8_.requiredSpace(text.size()));
        // appendToBuffer returns the end of what it wrote, so used_ becomes that end's offset from
        // the buffer's start.
        used_ = utf8_.appendToBuffer(out, text) - bytes_.constData();
        break;
    }
    case TextEncoding::Utf16LE:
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
    bytes_.truncate(used_);
    // After take() the encoder is empty, and later appends start a new buffer without a mark.
    used_ = 0;
    return std::exchange(bytes_, QByteArray());
}

QByteArray EncodeText(QStringView text, TextEncoding encoding)
{
    return (TextEncoder(encoding, text.size()) << text).take();
}

bool ReadWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    bytes->clear();
    if (error)
        error->clear();
    QFileInfo info(path);
    // A missing path is no error: the caller gets true and no bytes.
    if (!info.exists())
        return true;
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // QFile refuses a folder but gives no reason for it.
    if (info.isDir())
        return fail(qt_error_string(EISDIR));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that disappears between the check and the open is treated as missing too.
        if (!QFileInfo::exists(path))
            return true;
        return fail(file.errorString());
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        // A failed read never leaves partial bytes behind.
        bytes->clear();
        return fail(file.errorString());
    }
    return true;
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QSaveFile &file) {
        if (error)
            *error = file.errorString();
        return false;    // the temporary file goes with the QSaveFile
    };
    // Unbuffered, so that every write reports its own failure: a buffered
    // QSaveFile flushes inside commit() and renames a truncated file over
    // the old one when that flush fails (disk full).
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file);
    // A short write is followed by one that fails with the reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return fail(file);
        // written is positive here, so each turn moves forward, and the loop ends either with all
        // bytes written or with a failure.
        done += written;
    }
    if (!file.commit())
        return fail(file);
    return true;
}
