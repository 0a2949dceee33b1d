#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>

namespace {

QString decodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    const qsizetype units = bytes.size() / 2;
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

QByteArray encodeUtf16(QStringView text, bool littleEndian)
{
    QByteArray bytes(2 + text.size() * 2, Qt::Uninitialized);
    bytes[0] = char(littleEndian ? 0xFF : 0xFE);
    bytes[1] = char(littleEndian ? 0xFE : 0xFF);
    if (littleEndian)
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    else
        qToBigEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    return bytes;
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

QString DecodeText(QByteArrayView bytes, TextEncoding *encoding)
{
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

QByteArray EncodeText(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return encodeUtf16(text, true);
    case TextEncoding::Utf16BE:
        return encodeUtf16(text, false);
    case TextEncoding::Utf8:
        break;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool ReadWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    bytes->clear();
    QFileInfo info(path);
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
        if (!QFileInfo::exists(path))
            return true;
        return fail(file.errorString());
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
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
        done += written;
    }
    if (!file.commit())
        return fail(file);
    return true;
}
