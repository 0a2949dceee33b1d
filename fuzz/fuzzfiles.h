// What both fuzz targets share: a folder of their own for the files they
// hand the player's file functions, plain file access that does not go
// through those functions, and the text of a file as its encoding's units.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

inline void check(bool condition)
{
    if (!condition)
        abort();
}

// A file of the given name in a folder that lives as long as the process.
inline QString fuzzPath(const QString &name)
{
    static QTemporaryDir dir;
    check(dir.isValid());
    return dir.filePath(name);
}

// Replaces the file's contents with plain system calls.
inline void putFile(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0);
    check(::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size()));
    ::close(fd);
}

inline QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0);
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// A file's bytes split as the player's reading sees them: the byte-order
// mark, the text as units of its encoding (bytes for UTF-8, 16-bit units for
// UTF-16), and a lone last byte of UTF-16. Working on units rather than on
// decoded text, the targets see every byte, whatever a decoder makes of it.
struct FileUnits {
    QByteArray mark;
    bool utf16 = false;
    bool littleEndian = false;
    std::string bytes;        // UTF-8
    std::u16string units;     // UTF-16
    QByteArray oddByte;

    explicit FileUnits(const QByteArray &file)
    {
        if (file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF")) {
            utf16 = true;
            littleEndian = file.startsWith("\xFF\xFE");
            mark = file.first(2);
            for (qsizetype i = 2; i + 1 < file.size(); i += 2) {
                const auto lo = uchar(file[littleEndian ? i : i + 1]), hi = uchar(file[littleEndian ? i + 1 : i]);
                units += char16_t(hi << 8 | lo);
            }
            oddByte = file.size() % 2 ? file.last(1) : QByteArray();
        } else {
            mark = "\xEF\xBB\xBF";
            bytes = (file.startsWith(mark) ? file.sliced(3) : file).toStdString();
        }
    }

    // The file's bytes with the given text in place of its own.
    QByteArray fileWith(const std::string &text) const { return mark + QByteArray::fromStdString(text); }
    QByteArray fileWith(const std::u16string &text) const
    {
        QByteArray file = mark;
        for (char16_t u : text) {
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            file += littleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
        }
        return file + oddByte;
    }
};
