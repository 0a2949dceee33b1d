/*
 * Tests TIniFile, the settings-file reader and writer, on files placed in a fresh temporary folder
 * for each test. init creates the folder and path_ and sets LANG to an English UTF-8 locale;
 * cleanup restores what initTestCase saved, because float reading and writing are expected to
 * follow LANG's decimal separator. Most slots pair a _data table of file bytes, write lists or
 * values with a check, and apply replays IniWrite lists through the Write calls. ReadOnlyFolder
 * and FileSizeLimit make Save fail so the tests can check that the old file survives. HomeDir and
 * FileExists from the same platform folder are checked at the end.
 */
#include "testfiles.h"

#include "platform/files/HomeDir.h"
#include "platform/files/TIniFile.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// One write replayed by apply. In the tables, brace-initialised literals fix the QVariant type:
// 248 gives int, false gives bool and double(0.5f) gives double.
struct IniWrite {
    QString section;
    QString key;
    QVariant value;    // bool, int or double picks the write
};
using IniWrites = QList<IniWrite>;
// Registered so IniWrites and TextEncoding can serve as QTest data columns.
Q_DECLARE_METATYPE(IniWrites)
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Prefixed to every UTF-8 file TIniFile is expected to write, as the expected outputs below show.
const QByteArray bom = "\xEF\xBB\xBF";

// What the player writes into a settings file it has just created.
const IniWrites startWrites = {
    {"Form", "Top", 248}, {"Form", "Left", 384}, {"List", "Top", 242}, {"List", "Left", 467},
    {"List", "Repeat", false}, {"List", "Shuffle", false}, {"List", "Volume", double(0.5f)},
    {"List", "Pos", 0},
};

// Expected bytes after startWrites on an empty file: sections and keys in order of first write, a
// blank line closing each section, and 0.5 written as 0.5.
const QByteArray createdFile = bom
    + "[Form]\nTop=248\nLeft=384\n\n"
      "[List]\nTop=242\nLeft=467\nRepeat=0\nShuffle=0\nVolume=0.5\nPos=0\n\n";

// Writes run in list order, which sets the order in which new sections and keys appear in the
// saved file.
void apply(TIniFile &ini, const IniWrites &writes)
{
    for (const IniWrite &w : writes) {
        switch (w.value.typeId()) {
        case QMetaType::Bool: ini.WriteBool(w.section, w.key, w.value.toBool()); break;
        case QMetaType::Int: ini.WriteInteger(w.section, w.key, w.value.toInt()); break;
        case QMetaType::Double: ini.WriteFloat(w.section, w.key, w.value.toDouble()); break;
        default: QFAIL("unknown value type");
        }
    }
}


// Builds a file image in the given encoding, preceded by that encoding's byte-order mark unless
// withMark is false; UTF-8 leaves the switch and takes the shared return below.
QByteArray encoded(TextEncoding encoding, const QString &text, bool withMark = true)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return (withMark ? QByteArray("\xFF\xFE") : QByteArray())
               + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case TextEncoding::Utf16BE:
        return (withMark ? QByteArray("\xFE\xFF") : QByteArray())
               + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case TextEncoding::Utf8:
        break;
    }
    return (withMark ? bom : QByteArray()) + text.toUtf8();
}

// A null array unsets LANG while an empty one sets it to empty, so the tables can test both an
// unset and an empty LANG.
void setLang(const QByteArray &lang)
{
    if (lang.isNull())
        qunsetenv("LANG");
    else
        qputenv("LANG", lang);
}

// Appends whole copies of piece until there are at least size bytes, so the result can overshoot
// by up to piece.size()-1, which the reserve covers; a 4-byte piece and size 10 give 12 bytes.
QByteArray repeated(const QByteArray &piece, qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + piece.size());
    while (bytes.size() < size)
        bytes += piece;
    return bytes;
}

// Makes saving into a folder fail: without write permission, or, since root
// ignores permissions, with the folder marked immutable. Undone on leaving.
class ReadOnlyFolder {
public:
    // Tries chmod 0555 first and sets the immutable flag only if a probe file can still be
    // created, as for root; ok_ records whether the folder finally refuses writes, so the test can
    // skip otherwise.
    explicit ReadOnlyFolder(const QString &path) : path_(QFile::encodeName(path))
    {
        chmod(path_, 0555);
        if (writable())
            setImmutable(true);
        ok_ = !writable();
    }
    // Clears the immutable flag before restoring mode 0755, because the mode of an immutable
    // folder cannot be changed.
    ~ReadOnlyFolder()
    {
        setImmutable(false);
        chmod(path_, 0755);
    }
    bool ok() const { return ok_; }

private:
    // Creates and unlinks a real probe file, so the answer takes in root's bypassing of mode bits
    // as well as the immutable flag.
    bool writable() const
    {
        const QByteArray probe = path_ + "/probe";
        const int fd = open(probe, O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        close(fd);
        unlink(probe);
        return true;
    }
    // Changes only FS_IMMUTABLE_FL among the inode flags; if the folder cannot be opened or its
    // flags read, it is left as it is, and a refused set is caught by the writable() check that
    // follows.
    void setImmutable(bool on)
    {
        const int fd = open(path_, O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }

    QByteArray path_;
    bool ok_ = false;
};

// Makes every write beyond the given size fail, as on a full disk.
class FileSizeLimit {
public:
    // Lowers only the soft RLIMIT_FSIZE. SIGXFSZ is ignored first, so a write past the limit fails
    // with an error instead of the signal ending the test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the earlier handler in the reverse of the setup order.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_{};
};

} // namespace

// The settings file: what reading finds, what writing leaves on disk, and
// that no file, however broken, makes either fail.
class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    // LANG is saved once, before any init changes it, so cleanup can restore it after each test.
    void initTestCase() { savedLang_ = qgetenv("LANG"); }
    void init()
    {
        // Resetting replaces the previous test's folder, which is removed together with its files.
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath("tolvu.settings.ini");
        setLang("en_US.UTF-8");
    }
    void cleanup() { setLang(savedLang_); }

    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");

        // The defaults read Form/Top; an expected 248 means the fallback came back, as does 0 for
        // Pos.
        auto row = [](const char *name, const QByteArray &file, int expected,
                       const QString &section = "Form", const QString &key = "Top") {
            QTest::newRow(name) << file << section << key << expected;
        };
        // Names and layout.
        row("decimal", "[Form]\nTop=300\n", 300);
        row("key in other case", "[Form]\ntop=300\n", 300);
        row("section in other case", "[form]\nTop=300\n", 300);
        row("asked in other case", "[Form]\nTop=300\n", 300, "FORM", "tOP");
        row("cyrillic names in other case", "[Раздел]\nКлюч=7\n", 7, "раздел", "КЛЮЧ");
        row("blanks around equals sign", "[Form]\n  Top \t=  300  \n", 300);
        // Control characters before and after the header and after the value, ending in a NUL
        // byte, are expected to be trimmed like blanks.
        row("control characters trimmed", bytes("\x01[Form]\x02\nTop=300\x1f\0"), 300);
        row("header name trimmed", "[  Form\t]\nTop=300\n", 300);
        row("CR LF line ends", "[Form]\r\nTop=300\r\n", 300);
        row("CR line ends", "[Form]\rTop=300\r", 300);
        row("no final line break", "[Form]\nTop=300", 300);
        row("UTF-8 mark", bom + "[Form]\nTop=300\n", 300);
        row("first of two equal keys", "[Form]\nTop=1\nTOP=2\n", 1);
        // A header repeating an earlier section, case ignored, starts a section whose keys are
        // ignored: Top=2 under [FORM] is not found and 248 comes back, while the next row shows
        // that a later distinct section is still read.
        row("repeated section skipped", "[Form]\nLeft=1\n[Other]\n[FORM]\nTop=2\n", 248);
        row("section after a repeat read", "[List]\n[list]\n[Form]\nTop=5\n", 5);
        // Nothing to read: the default.
        row("empty file", "", 248);
        row("missing key", "[Form]\nLeft=1\n", 248);
        row("missing section", "[List]\nTop=1\n", 248);
        row("line without equals sign", "[Form]\nTop\n", 248);
        row("empty value", "[Form]\nTop=\n", 248);
        row("line before first header", "Top=300\n[Form]\n", 248);
        row("comment", "[Form]\n;Top=300\n", 248);
        row("indented comment", "[Form]\n   ;Top=300\n", 248);
        // A line starting with a bracket is expected not to supply a key named Top, even with =5
        // after it.
        row("header-like key", "[Form]\n[Top]=5\n", 248);
        // Number forms.
        row("Pos abc", "[List]\nPos=abc\n", 0, "List", "Pos");
        row("negative", "[Form]\nTop=-5\n", -5);
        row("plus sign", "[Form]\nTop=+7\n", 7);
        row("leading zeros", "[Form]\nTop=000000000000000000042\n", 42);
        // The 0x, 0X and $ prefixes are read as hexadecimal up to $7FFFFFFF; $80000000 further
        // down is out of range rather than wrapping to a negative value.
        row("hex 0x10", "[Form]\nTop=0x10\n", 16);
        row("hex 0X1f", "[Form]\nTop=0X1f\n", 31);
        row("hex $1F", "[Form]\nTop=$1F\n", 31);
        row("hex largest", "[Form]\nTop=$7FFFFFFF\n", 2147483647);
        row("largest", "[Form]\nTop=2147483647\n", 2147483647);
        // Written as -2147483647 - 1 so that no int literal overflows.
        row("smallest", "[Form]\nTop=-2147483648\n", -2147483647 - 1);
        // No 32-bit integer: the default.
        row("one too large", "[Form]\nTop=2147483648\n", 248);
        row("one too small", "[Form]\nTop=-2147483649\n", 248);
        row("twenty digits", "[Form]\nTop=99999999999999999999\n", 248);
        row("hex beyond range", "[Form]\nTop=$80000000\n", 248);
        row("dollar alone", "[Form]\nTop=$\n", 248);
        row("0x alone", "[Form]\nTop=0x\n", 248);
        row("sign before hex", "[Form]\nTop=-0x10\n", 248);
        row("sign alone", "[Form]\nTop=-\n", 248);
        row("blank inside", "[Form]\nTop=1 2\n", 248);
        row("trailing letters", "[Form]\nTop=12abc\n", 248);
        row("decimal point", "[Form]\nTop=1.5\n", 248);
        row("non-ASCII digit", "[Form]\nTop=\xD9\xA3\n", 248);
    }
    void readInteger()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, expected);
        writeFile(path_, file);
        TIniFile ini(path_);
        QVERIFY(ini.ReadError().isEmpty());
        // Mirrors the table's fallbacks, 0 for Pos and 248 otherwise, so each expected default
        // matches.
        const int fallback = key == "Pos" ? 0 : 248;
        QCOMPARE(ini.ReadInteger(section, key, fallback), expected);
    }

    void readBool_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("Repeat 2") << QByteArray("2") << false << true;
        QTest::newRow("negative") << QByteArray("-1") << false << true;
        QTest::newRow("hex zero") << QByteArray("0x0") << true << false;
        // Text that is not an integer, even true, is not taken as a boolean, so the default comes
        // back; any nonzero integer, such as 2 or -1, reads true.
        QTest::newRow("Repeat true, default false") << QByteArray("true") << false << false;
        QTest::newRow("Repeat true, default true") << QByteArray("true") << true << true;
        QTest::newRow("empty, default true") << QByteArray("") << true << true;
    }
    void readBool()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        // fromData builds an instance from bytes in memory, with no file involved.
        const TIniFile ini = TIniFile::fromData("[List]\nRepeat=" + value + "\n");
        QCOMPARE(ini.ReadBool("List", "Repeat", defaultValue), expected);
    }

    void readFloat_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("expected");    // -1 is the default

        const QByteArray en = "en_US.UTF-8";
        const QByteArray ru = "ru_RU.UTF-8";
        auto row = [](const char *name, const QByteArray &lang, const QByteArray &value,
                       double expected) { QTest::newRow(name) << lang << value << expected; };
        // The decimal separator follows LANG: a comma is rejected under en_US and a point under
        // ru_RU, while an unset, empty or C locale takes a point and ru_RU without a codeset still
        // takes a comma.
        row("point under en_US", en, "0.5", 0.5);
        row("Volume 0,5 under en_US", en, "0,5", -1);
        row("Volume 0,5 under ru_RU", ru, "0,5", 0.5);
        row("point under ru_RU", ru, "0.5", -1);
        row("LANG unset", QByteArray(), "0.5", 0.5);
        row("LANG empty", "", "0.5", 0.5);
        row("LANG without codeset", "ru_RU", "0,5", 0.5);
        row("LANG C", "C.UTF-8", "0.5", 0.5);
        row("whole number", en, "1", 1);
        row("negative", en, "-0.25", -0.25);
        row("plus sign", en, "+2", 2);
        row("leading separator", en, ".5", 0.5);
        row("trailing separator", en, "5.", 5);
        row("exponent", en, "1e-05", 1e-5);
        row("exponent upper case with sign", en, "2.5E+3", 2500);
        row("exponent under ru_RU", ru, "1,5e-07", 1.5e-7);
        // Values beyond the double range clamp to plus or minus DBL_MAX, and values below it read
        // as 0, instead of falling back.
        row("beyond double range", en, "1e999", DBL_MAX);
        // This is the text written for DBL_MAX: rounded to 15 digits it lies just above DBL_MAX
        // (…232 against …2315…) and must still read back as DBL_MAX.
        row("largest written", en, "1.79769313486232e+308", DBL_MAX);
        row("negative beyond range", en, "-1e999", -DBL_MAX);
        row("below double range", en, "1e-999", 0);
        row("empty", en, "", -1);
        row("letters", en, "abc", -1);
        row("separator alone", en, ".", -1);
        row("exponent without digits", en, "1e", -1);
        row("exponent alone", en, "e5", -1);
        row("group separator", en, "1,000.5", -1);
        row("blank inside", en, "0. 5", -1);
        row("two separators", en, "0.5.1", -1);
        row("infinity", en, "inf", -1);
        row("not a number", en, "nan", -1);
        row("hexadecimal", en, "0x1p3", -1);
    }
    void readFloat()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, value);
        QFETCH(double, expected);
        setLang(lang);
        const TIniFile ini = TIniFile::fromData("[List]\nVolume=" + value + "\n");
        QCOMPARE(ini.ReadFloat("List", "Volume", -1), expected);
    }

    void rewrite_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<IniWrites>("writes");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("created at start") << QByteArray("") << startWrites << createdFile;
        // double(0.45f) is written with 15 significant digits as 0.449999988079071; Last, absent
        // from the file, is appended after Pos.
        QTest::newRow("close appends Last after Pos")
            << createdFile
            << IniWrites{{"Form", "Top", 10}, {"Form", "Left", 20}, {"List", "Top", 30},
                         {"List", "Left", 40}, {"List", "Repeat", true},
                         {"List", "Shuffle", false}, {"List", "Volume", double(0.45f)},
                         {"List", "Pos", 1500}, {"List", "Last", 2}}
            << bom + "[Form]\nTop=10\nLeft=20\n\n[List]\nTop=30\nLeft=40\nRepeat=1\nShuffle=0\n"
                     "Volume=0.449999988079071\nPos=1500\nLast=2\n\n";
        // Comment lines and blank lines are not kept on rewrite; each section is closed by exactly
        // one blank line.
        QTest::newRow("comments and blank lines dropped")
            << QByteArray("; head\n\n[Form]\n; note\nTop=1\n\n\nLeft=2\n")
            << IniWrites{{"Form", "Top", 5}} << bom + "[Form]\nTop=5\nLeft=2\n\n";
        // Free text and keys of other sections survive, with blanks around the equals sign and at
        // both ends trimmed; List, absent from the file, is appended last.
        QTest::newRow("unknown sections, keys and lines kept")
            << QByteArray("[Other]\nA = b c \nfree text\n[Form]\nExtra=x\nTop=1\n")
            << IniWrites{{"Form", "Top", 5}, {"List", "Pos", 0}}
            << bom + "[Other]\nA=b c\nfree text\n\n[Form]\nExtra=x\nTop=5\n\n[List]\nPos=0\n\n";
        QTest::newRow("names keep their spelling")
            << QByteArray("[form]\nTOP=1\n") << IniWrites{{"Form", "Top", 5}}
            << bom + "[form]\nTOP=5\n\n";
        // The repeated [FORM] section and its keys vanish from the output, and Form's Top stays 1.
        QTest::newRow("repeated section dropped")
            << QByteArray("[Form]\nTop=1\n[List]\nPos=2\n[FORM]\nTop=9\nLeft=9\n")
            << IniWrites{{"List", "Pos", 3}} << bom + "[Form]\nTop=1\n\n[List]\nPos=3\n\n";
        QTest::newRow("lines before first section dropped")
            << QByteArray("Top=1\nfree\n[Form]\nTop=2\n") << IniWrites{{"Form", "Left", 3}}
            << bom + "[Form]\nTop=2\nLeft=3\n\n";
        // Key lookup ignores case, so b overwrites B's value 1 with 3 while keeping the spelling B
        // and its place before A.
        QTest::newRow("new keys in order of first write")
            << QByteArray("[List]\nPos=0\n")
            << IniWrites{{"List", "B", 1}, {"List", "A", 2}, {"List", "b", 3}}
            << bom + "[List]\nPos=0\nB=3\nA=2\n\n";
        // Only the first of two duplicate keys is updated; the second one stays as it was.
        QTest::newRow("first of two equal keys written")
            << QByteArray("[Form]\nTop=1\nTop=2\n") << IniWrites{{"Form", "Top", 5}}
            << bom + "[Form]\nTop=5\nTop=2\n\n";
        QTest::newRow("CR LF and CR become LF")
            << QByteArray("[Form]\r\nTop=1\rLeft=2\r\n") << IniWrites{{"Form", "Top", 5}}
            << bom + "[Form]\nTop=5\nLeft=2\n\n";
        QTest::newRow("empty section and trimmed header")
            << QByteArray("[Empty]\n[ Form ]\nTop=1\n") << IniWrites{{"Form", "Top", 5}}
            << bom + "[Empty]\n\n[Form]\nTop=5\n\n";
        // A trailing incomplete character must come back byte for byte: in UTF-8 it stays at the
        // end of its line, and in the UTF-16 rows below the odd last byte is expected after the
        // rewritten text.
        QTest::newRow("incomplete UTF-8 character at the very end kept")
            << QByteArray("[List]\nPos=0\nNote=caf\xE9") << IniWrites{{"List", "Pos", 1}}
            << bom + "[List]\nPos=1\nNote=caf\xE9\n\n";
        QTest::newRow("incomplete UTF-8 character before the final break kept")
            << QByteArray("[List]\nPos=0\nNote=caf\xE9\n") << IniWrites{{"List", "Pos", 1}}
            << bom + "[List]\nPos=1\nNote=caf\xE9\n\n";
        QTest::newRow("cut-off UTF-8 character in a header at the end kept")
            << QByteArray("[List]\nPos=0\n[\xF0\x9F\x98") << IniWrites{{"List", "Pos", 1}}
            << bom + "[List]\nPos=1\n[\xF0\x9F\x98\n\n";
        QTest::newRow("odd last byte of UTF-16LE kept at the end")
            << encoded(TextEncoding::Utf16LE, "[List]\nPos=0\nNote=x") + "\xE9" << IniWrites{{"List", "Pos", 1}}
            << encoded(TextEncoding::Utf16LE, "[List]\nPos=1\nNote=x\n\n") + "\xE9";
        QTest::newRow("odd last byte of UTF-16BE after the final break kept at the end")
            << encoded(TextEncoding::Utf16BE, "[List]\nPos=0\n") + QByteArray(1, '\0') << IniWrites{{"List", "Pos", 1}}
            << encoded(TextEncoding::Utf16BE, "[List]\nPos=1\n\n") + QByteArray(1, '\0');
        // Writing a value that is already there still marks the file modified, so it is rewritten
        // and the comment is dropped.
        QTest::newRow("value unchanged still written")
            << QByteArray("; gone\n[Form]\nTop=1\n") << IniWrites{{"Form", "Top", 1}}
            << bom + "[Form]\nTop=1\n\n";
    }
    void rewrite()
    {
        QFETCH(QByteArray, file);
        QFETCH(IniWrites, writes);
        QFETCH(QByteArray, expected);
        writeFile(path_, file);
        TIniFile ini(path_);
        apply(ini, writes);
        // Modified is set by the writes and cleared by a successful Save; readFile then compares
        // raw bytes, mark included.
        QVERIFY(ini.Modified());
        QString error;
        QVERIFY2(ini.Save(&error), qPrintable(error));
        QVERIFY(!ini.Modified());
        QCOMPARE(readFile(path_), expected);
    }

    void floatFormat_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        const QByteArray en = "en_US.UTF-8";
        const QByteArray ru = "ru_RU.UTF-8";
        QTest::newRow("half") << en << 0.5 << "0.5";
        QTest::newRow("single 0.45 widened") << en << double(0.45f) << "0.449999988079071";
        QTest::newRow("half under ru_RU") << ru << 0.5 << "0,5";
        QTest::newRow("LANG unset") << QByteArray() << 0.5 << "0.5";
        QTest::newRow("whole number") << en << 1.0 << "1";
        QTest::newRow("zero") << en << 0.0 << "0";
        QTest::newRow("negative") << en << -0.25 << "-0.25";
        QTest::newRow("tiny") << en << 1e-5 << "1e-05";
        QTest::newRow("tiny under ru_RU") << ru << 1.5e-7 << "1,5e-07";
        QTest::newRow("huge") << en << 1e20 << "1e+20";
        // 123456789012345678 keeps 15 significant digits and rounds to 1.23456789012346e+17.
        QTest::newRow("15 significant digits") << en << 123456789012345678.0
                                               << "1.23456789012346e+17";
        QTest::newRow("no group separators") << ru << 1234567.0 << "1234567";
        QTest::newRow("largest double") << en << DBL_MAX << "1.79769313486232e+308";
        QTest::newRow("smallest subnormal") << en << 4.9406564584124654e-324
                                            << "4.94065645841247e-324";
    }
    void floatFormat()
    {
        QFETCH(QByteArray, lang);
        QFETCH(double, value);
        QFETCH(QString, text);
        setLang(lang);
        TIniFile ini = TIniFile::fromData({});
        ini.WriteFloat("List", "Volume", value);
        // Even from empty data, the UTF-8 mark, the header and the closing blank line are written.
        QCOMPARE(ini.data(), bom + "[List]\nVolume=" + text.toUtf8() + "\n\n");

        // What is written reads back, to within the 15 digits written.
        const double back = TIniFile::fromData(ini.data()).ReadFloat("List", "Volume", -1);
        // The relative bound 1e-14 suits 15-digit rounding; for 0 and the smallest subnormal the
        // bound is 0, so those must read back exactly.
        QVERIFY2(std::abs(back - value) <= std::abs(value) * 1e-14,
                 qPrintable(QString::number(back, 'g', 17)));
    }

    void encodingKept_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("withMark");
        QTest::newRow("UTF-8 with mark") << TextEncoding::Utf8 << true;
        QTest::newRow("UTF-8 without mark") << TextEncoding::Utf8 << false;
        QTest::newRow("UTF-16LE") << TextEncoding::Utf16LE << true;
        QTest::newRow("UTF-16BE") << TextEncoding::Utf16BE << true;
    }
    void encodingKept()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, withMark);
        // Input uses CR LF line ends, which are expected to become LF, while the encoding is kept;
        // UTF-8 without a mark gains one on save.
        writeFile(path_, encoded(encoding, "[Раздел]\r\nКлюч=значение\r\n[List]\r\nPos=1\r\n",
                                 withMark));
        TIniFile ini(path_);
        QCOMPARE(ini.Encoding(), encoding);
        // Asked in lower case, matching List/Pos by ignoring case.
        QCOMPARE(ini.ReadInteger("list", "pos", 0), 1);
        ini.WriteInteger("List", "Pos", 2);
        QVERIFY(ini.Save());
        // Always written with the mark, so that it reads back the same way.
        QCOMPARE(readFile(path_),
                 encoded(encoding, "[Раздел]\nКлюч=значение\n\n[List]\nPos=2\n\n"));
    }

    void nothingWrittenLeavesFile()
    {
        const QByteArray file = "; kept as it is\n[Form]\nTop=1\n\n";
        writeFile(path_, file);
        TIniFile ini(path_);
        QCOMPARE(ini.ReadInteger("Form", "Top", 0), 1);
        QVERIFY(!ini.Modified());
        // With nothing modified, Save succeeds without touching the file, so the comment and the
        // trailing blank line survive.
        QVERIFY(ini.Save());
        QCOMPARE(readFile(path_), file);
    }

    void missingFile()
    {
        TIniFile ini(path_);
        QVERIFY(ini.ReadError().isEmpty());
        QCOMPARE(ini.ReadInteger("Form", "Top", 248), 248);
        // With nothing modified, Save succeeds and does not create the missing file; after
        // startWrites it writes createdFile.
        QVERIFY(ini.Save());
        QVERIFY(!QFile::exists(path_));    // nothing written: not created

        apply(ini, startWrites);
        QVERIFY(ini.Save());
        QCOMPARE(readFile(path_), createdFile);
    }

    // A folder at the path makes the read report an error, and Save fails with a message while
    // leaving the folder in place.
    void folderInPlaceOfFile()
    {
        QVERIFY(QDir().mkpath(path_));
        TIniFile ini(path_);
        QVERIFY(!ini.ReadError().isEmpty());
        ini.WriteInteger("Form", "Top", 1);
        QString error;
        QVERIFY(!ini.Save(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(path_).isDir());
    }

    void failedSaveKeepsOldFile_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("disk full") << false;
    }
    // Both ways of failing must leave the old bytes, keep Modified set and leave no other file in
    // the folder, hidden ones included.
    void failedSaveKeepsOldFile()
    {
        QFETCH(bool, readOnlyFolder);
        const QByteArray old = "[Form]\nTop=1\n";
        writeFile(path_, old);
        TIniFile ini(path_);
        apply(ini, startWrites);

        QString error;
        bool saved;
        if (readOnlyFolder) {
            // The guard lives only in this branch, so the folder is writable again before the
            // checks below; QSKIP also leaves the branch through the destructor.
            ReadOnlyFolder guard(dir_->path());
            if (!guard.ok())
                QSKIP("cannot make a folder read-only here");
            saved = ini.Save(&error);
        } else {
            // The limit equals the old file's 13 bytes, less than createdFile, so writing the new
            // contents fails partway through.
            FileSizeLimit guard(old.size());
            saved = ini.Save(&error);
        }
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QVERIFY(ini.Modified());
        QCOMPARE(readFile(path_), old);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"tolvu.settings.ini"});
    }

    void savedThroughLink_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("chain");
        QTest::newRow("relative link beside its target") << true << false;
        QTest::newRow("absolute link from another folder") << false << false;
        QTest::newRow("link to a link") << false << true;
    }
    // Saving through a relative, an absolute or a chained link must update the final target and
    // leave the path a symbolic link.
    void savedThroughLink()
    {
        QFETCH(bool, relative);
        QFETCH(bool, chain);
        QVERIFY(QDir(dir_->path()).mkpath("store"));
        QVERIFY(QDir(dir_->path()).mkpath("home"));
        const QString target = dir_->filePath("store/real.ini");
        writeFile(target, "[Form]\nTop=1\n");
        QString link = relative ? dir_->filePath("store/link.ini") : dir_->filePath("home/link.ini");
        // Link text real.ini is resolved against the link's own folder, which is why the relative
        // row places the link in store.
        QVERIFY(QFile::link(relative ? QString("real.ini") : target, link));
        if (chain) {
            const QString outer = dir_->filePath("home/outer.ini");
            QVERIFY(QFile::link(link, outer));
            link = outer;
        }

        TIniFile ini(link);
        QCOMPARE(ini.ReadInteger("Form", "Top", 0), 1);
        ini.WriteInteger("Form", "Top", 2);
        QString error;
        QVERIFY2(ini.Save(&error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target), bom + "[Form]\nTop=2\n\n");
    }

    void garbage_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Each large input is 10 MiB, or 10 * 1024 * 1024 bytes.
        const qsizetype size = 10 * 1024 * 1024;
        QTest::newRow("random bytes") << randomBytes(size, 1);
        QTest::newRow("random bytes after UTF-16LE mark") << "\xFF\xFE" + randomBytes(size, 2);
        QTest::newRow("random bytes after UTF-16BE mark") << "\xFE\xFF" + randomBytes(size, 3);
        QTest::newRow("odd UTF-16 length") << bytes("\xFF\xFE[\0F\0]\0\n");
        QTest::newRow("NUL bytes") << QByteArray(size, '\0');
        QTest::newRow("invalid UTF-8")
            << repeated("\xC3\x28\xA0\xA1\xE2\x28\xA1\xF0\x28\x8C\xBC\xFF\n[\xFF]\n\xFE=\xFD\n", size);
        QTest::newRow("one long value") << "[Form]\nTop=" + QByteArray(size, '9');
        QTest::newRow("one long float") << "[List]\nVolume=0." + QByteArray(size, '0') + "1";
        QTest::newRow("only line breaks") << repeated("\r\n\r\n\n\r", size);
        QTest::newRow("only headers") << repeated("[", size) + repeated("]", size);
        QTest::newRow("many sections") << [&] {
            QByteArray bytes;
            for (int i = 0; bytes.size() < size; ++i)
                bytes += "[s" + QByteArray::number(i) + "]\nk=v\n";
            return bytes;
        }();
        QTest::newRow("many keys") << [&] {
            QByteArray bytes = "[List]\n";
            for (int i = 0; bytes.size() < size; ++i)
                bytes += "k" + QByteArray::number(i) + "=v\n";
            return bytes;
        }();
    }
    void garbage()
    {
        QFETCH(QByteArray, file);
        writeFile(path_, file);
        TIniFile ini(path_);
        // Whatever the bytes, reading reports no error and Save succeeds.
        QVERIFY(ini.ReadError().isEmpty());
        ini.ReadInteger("Form", "Top", 248);
        ini.ReadBool("List", "Repeat", false);
        ini.ReadFloat("List", "Volume", 0);
        ini.WriteInteger("Form", "Top", 1);
        QString error;
        QVERIFY2(ini.Save(&error), qPrintable(error));

        // A rewritten file is read and written again unchanged.
        const QByteArray saved = readFile(path_);
        const TIniFile again(path_);
        QCOMPARE(again.ReadInteger("Form", "Top", 0), 1);
        // data() is expected to give the bytes a Save would write, so equality shows that a second
        // rewrite changes nothing; QVERIFY reports only pass or fail, not the 10 MiB of bytes.
        QVERIFY(again.data() == saved);
    }

    void homeDir_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<bool>("fromPasswordDatabase");
        QTest::newRow("HOME set") << QByteArray("/tmp/tolvu home") << false;
        QTest::newRow("HOME with trailing slash") << QByteArray("/tmp/x/") << false;
        QTest::newRow("HOME empty") << QByteArray("") << true;
        QTest::newRow("HOME unset") << QByteArray() << true;
    }
    // HOME is set or unset only around the call and restored before any check can stop the test;
    // an empty or unset HOME is expected to fall back to the password database entry, and a
    // trailing slash such as /tmp/x/ is kept.
    void homeDir()
    {
        QFETCH(QByteArray, home);
        QFETCH(bool, fromPasswordDatabase);
        const QByteArray saved = qgetenv("HOME");
        const bool hadHome = qEnvironmentVariableIsSet("HOME");
        if (home.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", home);
        const QString found = HomeDir();
        if (hadHome)
            qputenv("HOME", saved);
        else
            qunsetenv("HOME");

        const passwd *entry = getpwuid(getuid());
        QVERIFY(entry);
        QCOMPARE(found, fromPasswordDatabase ? QFile::decodeName(entry->pw_dir)
                                             : QString::fromUtf8(home));
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("file") << "file" << true;
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to file") << "linkToFile" << true;
        QTest::newRow("link to folder") << "linkToFolder" << false;
        QTest::newRow("dangling link") << "dangling" << false;
        QTest::newRow("named pipe") << "pipe" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("empty path") << "" << false;
    }
    // Every row rebuilds the same fixtures in its own fresh folder; regular files, a link to one
    // and a named pipe count as existing, while folders, a link to a folder, a dangling link and
    // an empty path do not.
    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        const QDir dir(dir_->path());
        writeFile(dir.filePath("file"), "x");
        writeFile(dir.filePath("empty"), "");
        QVERIFY(dir.mkpath("folder"));
        QVERIFY(QFile::link("file", dir.filePath("linkToFile")));
        QVERIFY(QFile::link("folder", dir.filePath("linkToFolder")));
        // The link points at gone, which is never created.
        QVERIFY(QFile::link("gone", dir.filePath("dangling")));
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0644), 0);
        QCOMPARE(FileExists(name.isEmpty() ? QString() : dir.filePath(name)), expected);
    }

private:
    // Recreated by init for each test; path_ names the settings file inside it, which exists only
    // once a test writes it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    // LANG as found before the first test, restored by cleanup.
    QByteArray savedLang_;
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
