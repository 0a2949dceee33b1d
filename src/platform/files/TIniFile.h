#pragma once

#include "platform/files/TextFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

// A section name (section -1) or a key within a section, compared and
// hashed without regard to letter case.
struct IniName {
    qsizetype section;
    QStringView text;
};
bool operator==(const IniName &a, const IniName &b) noexcept;
size_t qHash(const IniName &name, size_t seed) noexcept;

// A settings file held in memory as a whole: read when the object is made,
// read and written by section and key, and written back in one piece by
// Save(). Section and key names are compared without regard to letter case.
//
// Only what is worth keeping survives a rewrite: sections with their keys
// and their lines without "=", in the order read, then what was written new.
// Comments, empty lines, lines before the first section and repeated
// sections are dropped.
class TIniFile {
public:
    // Reads the whole file; a missing file is read as empty.
    explicit TIniFile(const QString &fileName);

    // The settings held by the given file contents, not bound to any file.
    static TIniFile fromData(QByteArrayView data);

    QString FileName() const { return fileName_; }
    TextEncoding Encoding() const { return format_.encoding; }
    // Why an existing file could not be read; empty when all went well.
    QString ReadError() const { return readError_; }

    // A missing key, a line without "=", or a value that is no 32-bit
    // integer gives the default. Hexadecimal follows "$", "0x" or "0X".
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer read with the default 1 or 0; true when not 0.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    // Decimal text with the decimal separator of the locale named by LANG.
    double ReadFloat(const QString &section, const QString &key, double defaultValue) const;

    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    // Up to 15 significant digits, in the locale's form as for reading.
    void WriteFloat(const QString &section, const QString &key, double value);

    // True once any value was written since the file was read or saved, even
    // a value equal to the one it replaced.
    bool Modified() const { return modified_; }

    // Writes the file back, in the encoding it was read in, if Modified().
    // The file is replaced atomically; on failure it is left as it was and
    // error receives the reason. A file that could not be read is never
    // overwritten.
    bool Save(QString *error = nullptr);

    // The file's contents as Save() writes them, byte-order mark included.
    QByteArray data() const;

    // The decimal separator used for floating-point values: that of the
    // locale named by LANG (up to any "."), "en_US" when LANG is empty.
    static QString decimalSeparator();

private:
    TIniFile() = default;

    // Names and values are views into the text read or into written_, so
    // that a large file costs no allocation per line.
    struct Line {
        QStringView key;    // the whole line when it holds no "="
        QStringView value;
        bool hasValue = false;
    };
    struct Section {
        QStringView name;
        QList<Line> lines;
    };
    void parse();
    // Indexes a name not met before; false when it was.
    bool addName(const IniName &name, qsizetype position);
    const Line *find(const QString &section, const QString &key) const;
    void write(const QString &section, const QString &key, const QString &value);
    QStringView keep(const QString &text);

    QString fileName_;
    QString readError_;
    TextFormat format_;
    QString text_;               // the file as read
    QList<QString> written_;     // names and values written since
    QList<Section> sections_;
    QHash<IniName, qsizetype> index_;    // section name -> section, key -> line
    bool modified_ = false;
};
