/*
 * Tests that ListFile::load turns a file's bytes into entries and reports the encoding it found,
 * and that ListFile::save writes entries back with a mark and LF after each entry. init gives
 * every test function and data row a new empty temporary folder, so path_ never holds a file left
 * from another row. The load and save rows check each direction alone. The round-trip rows check
 * that load followed by save keeps bytes, including characters cut off at the end. The rest cover
 * a missing file, a folder in the file's place, a large list, random bytes, a save that fails for
 * lack of room, and saving through a symbolic link.
 */
#include "testfiles.h"

#include "platform/files/ListFile.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Builds a UTF-16 file: the byte order mark for the chosen order (FF FE little endian, FE FF big
// endian), then the text encoded in that order; "a" little endian gives FF FE 61 00.
QByteArray utf16(const QString &text, bool littleEndian)
{
    return littleEndian ? QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text)
                        : QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
}

} // namespace

// The play list's file: how lines become entries, and entries lines again.
class TestListFile : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each data row, so resetting dir_ deletes the previous folder and its
    // files before a new one is made.
    void init()
    {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        // Only names the file; nothing creates it, which missingFile relies on.
        path_ = dir_->filePath("tolvu.listbox.ini");
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<TextEncoding>("encoding");

        // CR, LF and CR LF each end a line, and a final break adds no empty entry. With no UTF-16
        // mark the encoding found is UTF-8, whether or not a UTF-8 mark is present.
        const QStringList ab{"a", "b"};
        const auto utf8 = TextEncoding::Utf8;
        QTest::newRow("LF") << QByteArray("a\nb\n") << ab << utf8;
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << ab << utf8;
        QTest::newRow("CR") << QByteArray("a\rb\r") << ab << utf8;
        QTest::newRow("no final break") << QByteArray("a\nb") << ab << utf8;
        QTest::newRow("mixed breaks") << QByteArray("a\r\nb\rc\nd")
                                      << QStringList{"a", "b", "c", "d"} << utf8;
        QTest::newRow("empty line in the middle") << QByteArray("a\n\nb\n")
                                                  << QStringList{"a", "", "b"} << utf8;
        QTest::newRow("empty line in the middle, CR LF") << QByteArray("a\r\n\r\nb")
                                                         << QStringList{"a", "", "b"} << utf8;
        // Unlike CR LF, LF followed by CR is two breaks, so "a\n\rb" gives a, an empty entry, and
        // b.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb")
                                             << QStringList{"a", "", "b"} << utf8;
        QTest::newRow("two final breaks") << QByteArray("a\n\n") << QStringList{"a", ""} << utf8;
        QTest::newRow("single break") << QByteArray("\n") << QStringList{""} << utf8;
        QTest::newRow("empty file") << QByteArray() << QStringList{} << utf8;
        QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList{} << utf8;
        QTest::newRow("blanks kept") << QByteArray("  a b \t\n\t\n")
                                     << QStringList{"  a b \t", "\t"} << utf8;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF/m/Песня.mp3\n")
                                         << QStringList{"/m/Песня.mp3"} << utf8;
        QTest::newRow("UTF-8 without mark") << QByteArray("/m/Песня.mp3\n")
                                            << QStringList{"/m/Песня.mp3"} << utf8;
        // Only one leading mark is removed; the second stays as U+FEFF at the start of the first
        // entry.
        QTest::newRow("second mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a")
                                             << QStringList{QChar(0xFEFF) + QString("a")} << utf8;
        QTest::newRow("UTF-16LE") << utf16("a\r\nб\r\n", true) << QStringList{"a", "б"}
                                  << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16BE") << utf16("a\nб", false) << QStringList{"a", "б"}
                                  << TextEncoding::Utf16BE;
        QTest::newRow("UTF-16 mark alone") << QByteArray("\xFE\xFF") << QStringList{}
                                           << TextEncoding::Utf16BE;
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(TextEncoding, encoding);
        writeFile(path_, file);
        // found and error start with values that load must replace, so the checks show that load
        // sets the encoding and clears the error on success.
        TextFormat found = TextEncoding::Utf16BE;
        QString error = "left from before";
        QCOMPARE(ListFile::load(path_, &found, &error), entries);
        QCOMPARE(found.encoding, encoding);
        QVERIFY(error.isEmpty());
    }

    void save_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("expected");

        const QStringList list{"/m/a.mp3", "", "  spaced  ", "/м/Песня.flac", "http://x/y"};
        // Every entry, empty ones included, is followed by LF. An empty list therefore saves as
        // the mark alone, and a single empty entry saves as the mark plus one LF.
        const QString text = list.join('\n') + '\n';
        QTest::newRow("UTF-8") << list << TextEncoding::Utf8 << "\xEF\xBB\xBF" + text.toUtf8();
        QTest::newRow("UTF-16LE") << list << TextEncoding::Utf16LE << utf16(text, true);
        QTest::newRow("UTF-16BE") << list << TextEncoding::Utf16BE << utf16(text, false);
        QTest::newRow("empty list, UTF-8") << QStringList{} << TextEncoding::Utf8
                                           << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("empty list, UTF-16LE") << QStringList{} << TextEncoding::Utf16LE
                                              << QByteArray("\xFF\xFE");
        QTest::newRow("one empty entry") << QStringList{""} << TextEncoding::Utf8
                                         << QByteArray("\xEF\xBB\xBF\n");
    }
    void save()
    {
        QFETCH(QStringList, entries);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, expected);
        QString error;
        QVERIFY2(ListFile::save(path_, entries, encoding, &error), qPrintable(error));
        QCOMPARE(readFile(path_), expected);

        TextFormat found;
        // Reading the saved file back must give the same entries and the encoding that was saved.
        QCOMPARE(ListFile::load(path_, &found), entries);
        QCOMPARE(found.encoding, encoding);
    }

    // What was read is written back byte for byte; the file changes only as
    // every save changes it (the mark, LF after each entry). A character cut
    // off at the end is no exception, with or without a final break: in
    // UTF-8 its bytes stay in the last entry, and in UTF-16 a lone last byte
    // stays the file's last byte.
    void roundTripKeepsEveryByte_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");

        const QByteArray mark = "\xEF\xBB\xBF";
        QTest::newRow("UTF-8, Latin-1 byte at the end, no final break")
            << QByteArray("/m/a.mp3\n/m/Caf\xE9") << mark + "/m/a.mp3\n/m/Caf\xE9\n";
        QTest::newRow("UTF-8, Latin-1 byte at the end, final break")
            << QByteArray("/m/a.mp3\n/m/Caf\xE9\n") << mark + "/m/a.mp3\n/m/Caf\xE9\n";
        QTest::newRow("UTF-8 with mark, two of three bytes at the end")
            << mark + "/m/\xE2\x82" << mark + "/m/\xE2\x82\n";
        // CR LF is read as one break and written back as LF, so the saved file differs there but
        // keeps the cut-off bytes F0 9F 98.
        QTest::newRow("UTF-8, three of four bytes at the end, CR LF")
            << QByteArray("/m/a\r\n/m/\xF0\x9F\x98") << mark + "/m/a\n/m/\xF0\x9F\x98\n";
        QTest::newRow("UTF-8, lead byte alone at the end") << QByteArray("/m/\xC3") << mark + "/m/\xC3\n";
        // FF FE, then "a\0" is 'a', and the lone 'b' is an odd byte. Save writes 'a', then LF as
        // "\n\0", then keeps 'b' as the last byte.
        QTest::newRow("UTF-16LE, odd last byte, no final break")
            << bytes("\xFF\xFE" "a\0b") << bytes("\xFF\xFE" "a\0\n\0b");
        // Here the break is already in place before the odd byte, so the saved bytes equal the
        // file's.
        QTest::newRow("UTF-16LE, odd last byte after a final break")
            << bytes("\xFF\xFE" "a\0\n\0b") << bytes("\xFF\xFE" "a\0\n\0b");
        QTest::newRow("UTF-16BE, odd last byte, no final break")
            << bytes("\xFE\xFF" "\0a\0") << bytes("\xFE\xFF" "\0a\0\n\0");
        // A single byte after the mark gives no entries, and the byte is kept.
        QTest::newRow("UTF-16BE, odd byte alone after the mark") << bytes("\xFE\xFF\x41") << bytes("\xFE\xFF\x41");
        QTest::newRow("UTF-16LE, lone high surrogate at the end")
            << bytes("\xFF\xFE" "a\0\x3D\xD8") << bytes("\xFF\xFE" "a\0\x3D\xD8\n\0");
        // The high surrogate 3D D8 stays in the entry and the odd 00 byte stays last, after the LF
        // that save adds.
        QTest::newRow("UTF-16LE, half a surrogate pair and an odd byte")
            << bytes("\xFF\xFE" "a\0\x3D\xD8\x00") << bytes("\xFF\xFE" "a\0\x3D\xD8\n\0\x00");
    }
    void roundTripKeepsEveryByte()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        writeFile(path_, file);
        TextFormat format;
        QString error;
        const QStringList entries = ListFile::load(path_, &format, &error);
        QVERIFY(error.isEmpty());
        // Passing the whole format from load, not just the encoding, lets save write back what
        // load kept aside, such as the odd last byte.
        QVERIFY2(ListFile::save(path_, entries, format, &error), qPrintable(error));
        QCOMPARE(readFile(path_), saved);

        // And once saved, the file stays as it is.
        TextFormat again;
        QCOMPARE(ListFile::load(path_, &again), entries);
        QVERIFY(ListFile::save(path_, entries, again));
        QCOMPARE(readFile(path_), saved);
    }

    void missingFile()
    {
        // A missing file is not an error. It gives no entries, no error text, and UTF-8 in place
        // of the preset UTF-16LE.
        TextFormat found = TextEncoding::Utf16LE;
        QString error;
        QCOMPARE(ListFile::load(path_, &found, &error), QStringList{});
        QCOMPARE(found.encoding, TextEncoding::Utf8);
        QVERIFY(error.isEmpty());
    }

    void folderInPlaceOfFile()
    {
        // A folder at the file's path makes both load and save fail, and each must say why.
        QVERIFY(QDir().mkpath(path_));
        TextFormat found;
        QString error;
        QCOMPARE(ListFile::load(path_, &found, &error), QStringList{});
        QVERIFY(!error.isEmpty());
        QVERIFY(!ListFile::save(path_, {"a"}, TextEncoding::Utf8, &error));
        QVERIFY(!error.isEmpty());
    }

    void hundredThousandEntries()
    {
        QStringList entries;
        // i / 12 puts twelve tracks in each album: entry 25 goes in album 2.
        for (int i = 0; i < 100000; ++i)
            entries << QString("/home/user/Музыка/Альбом %1/Дорожка %2.mp3").arg(i / 12).arg(i);
        QVERIFY(ListFile::save(path_, entries, TextEncoding::Utf8));
        TextFormat found;
        QCOMPARE(ListFile::load(path_, &found), entries);
    }

    void garbage_data()
    {
        QTest::addColumn<QByteArray>("file");
        // 10 MiB filled from seed 7, so every run sees the same bytes; fillRange fills size / 4
        // 32-bit words, and the size is divisible by 4.
        QByteArray random(10 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()),
                                      random.size() / 4);
        QTest::newRow("random bytes") << random;
        QTest::newRow("random bytes after UTF-16LE mark") << "\xFF\xFE" + random;
        // The length is given because of embedded zeros. FE FF is the mark, 00 61 is 'a', and the
        // final 00 is an odd byte.
        QTest::newRow("odd UTF-16 length") << QByteArray("\xFE\xFF\0a\0", 5);
        QTest::newRow("settings file") << QByteArray("\xEF\xBB\xBF[Form]\nTop=248\n\n");
    }
    void garbage()
    {
        QFETCH(QByteArray, file);
        writeFile(path_, file);
        TextFormat format;
        QString error;
        const QStringList entries = ListFile::load(path_, &format, &error);
        QVERIFY(error.isEmpty());
        // Whatever the bytes, no entry may contain a break, or saving it would split it into more
        // entries.
        for (const QString &entry : entries)
            QVERIFY(!entry.contains(u'\n') && !entry.contains(u'\r'));

        QVERIFY(ListFile::save(path_, entries, format, &error));
        TextFormat again;
        // QVERIFY with == reports only a failure, not the contents of lists that may be megabytes
        // long.
        QVERIFY(ListFile::load(path_, &again) == entries);
        QCOMPARE(again.encoding, format.encoding);
        // The odd byte found on the first load must survive a save and a second load.
        QCOMPARE(again.oddByte, format.oddByte);
    }

    void failedSaveKeepsOldFile()
    {
        const QByteArray old = "\xEF\xBB\xBF/m/a.mp3\n";
        writeFile(path_, old);
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, a write past the size limit fails instead of ending the process.
        const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // The limit equals the old file's size, so the new, longer content cannot be written in
        // full.
        limit.rlim_cur = old.size();    // as on a full disk
        setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool ok = ListFile::save(path_, {"/m/a.mp3", "/m/b.mp3"}, TextEncoding::Utf8, &error);
        // The limit and handler are restored before any check, because a failing QVERIFY returns
        // at once and would leave them set.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);

        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(path_), old);
        // No temporary file may be left beside the list after the failed save.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"tolvu.listbox.ini"});
    }

    void savedThroughLink()
    {
        const QString target = dir_->filePath("real.list");
        writeFile(target, "old\n");
        // The relative target "real.list" resolves against the link's own folder.
        QVERIFY(QFile::link("real.list", path_));
        QVERIFY(ListFile::save(path_, {"new"}, TextEncoding::Utf8));
        // Save must write into the link's target and leave the link as a link.
        QVERIFY(QFileInfo(path_).isSymLink());
        QCOMPARE(readFile(target), QByteArray("\xEF\xBB\xBFnew\n"));
    }

private:
    // Held by pointer so that init can replace the folder for each row.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
