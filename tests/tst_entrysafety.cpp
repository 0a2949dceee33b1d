#include "platform/files/HomeDir.h"
#include "platform/widgets/TMediaPlayer.h"
#include "platform/engine/mpvengine.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "testmedia.h"
#include "webserver.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What the real libmpv engine makes of play-list entries that are not plain
// paths of media files: every entry but a web address is opened as a file
// and as nothing else, and a web address reaches no further than http.

namespace {

// A tenth of a second of silence as WAV, 8 kHz 8-bit mono: small enough to
// sit whole in a pipe's buffer and to be written out in hexadecimal.
QByteArray tinyWav()
{
    const quint32 samples = 800;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << quint32(samples);
    wav.append(QByteArray(samples, char(0x80)));
    return wav;
}

const QByteArray decoy = "#!/bin/sh\necho the decoy is intact\n";
const QByteArray notMedia = "Only a few words, no media.\n";
// A filter graph that plays a tone and writes what it measures to target.sh.
const QString writingGraph = "lavfi:sine=d=0.2,ametadata=mode=print:file=target.sh";

// Standard input replaced by a pipe that holds a WAV file, for as long as it
// lives; it tells whether anything has been read from it.
class StdinWithMedia {
public:
    StdinWithMedia() : media_(tinyWav())
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        saved_ = ::dup(STDIN_FILENO);
        ::write(ends[1], media_.constData(), media_.size());
        ::close(ends[1]);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
    }
    ~StdinWithMedia()
    {
        if (saved_ >= 0) {
            ::dup2(saved_, STDIN_FILENO);
            ::close(saved_);
        }
    }
    bool untouched() const
    {
        int waiting = -1;
        return saved_ >= 0 && ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == media_.size();
    }

private:
    QByteArray media_;
    int saved_ = -1;
};

} // namespace

class TestEntrySafety : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void craftedEntriesPlayNothingAndWriteNothing_data();
    void craftedEntriesPlayNothingAndWriteNothing();
    void webAddressReachesNoFurtherThanHttp_data();
    void webAddressReachesNoFurtherThanHttp();
    void localFileAfterAWebAddressReachesNoFurther();
    void fileThatIsNoRegularFileIsRefusedAtOnce_data();
    void fileThatIsNoRegularFileIsRefusedAtOnce();
    void relativeEntryPlaysTheFileTheTestFound_data();
    void relativeEntryPlaysTheFileTheTestFound();

private:
    // The entry or text with %DIR% (the working folder) and %WAV% (a WAV
    // file's absolute path) filled in.
    QString filled(QString text) const;
    QString wavPath() const { return dir_->filePath("tone.wav"); }
    QString targetPath() const { return dir_->filePath("target.sh"); }

    std::unique_ptr<QTemporaryDir> dir_;
    QString savedFolder_;
};

void TestEntrySafety::initTestCase()
{
    defaultMediaEngineFactory() = [] { return createMpvEngine(MpvEngineOptions{"null"}); };
}

// Each test runs in a working folder of its own, holding a decoy target
// that a filter graph would overwrite and a WAV file for entries to name.
void TestEntrySafety::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    savedFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    writeFile(targetPath(), decoy);
    writeFile(wavPath(), tinyWav());
}

void TestEntrySafety::cleanup()
{
    QDir::setCurrent(savedFolder_);
    dir_.reset();
}

QString TestEntrySafety::filled(QString text) const
{
    return text.replace("%DIR%", dir_->path()).replace("%WAV%", wavPath());
}

void TestEntrySafety::craftedEntriesPlayNothingAndWriteNothing_data()
{
    QTest::addColumn<QString>("entry");
    // What the file the entry names holds, %MEDIA% for a WAV file; a null
    // array: no such file.
    QTest::addColumn<QByteArray>("contents");

    // Relative entries: a file of that name lies in the working folder, so
    // that the entry passes the file-exists test.
    QTest::newRow("filter graph writing a file") << "av://" + writingGraph << notMedia;
    QTest::newRow("filter graph through a device") << "avdevice://" + writingGraph << notMedia;
    QTest::newRow("filter graph playing another file") << "av://lavfi:amovie=%WAV%" << notMedia;
    QTest::newRow("edit list of another file") << "edl://%WAV%" << notMedia;
    QTest::newRow("file address") << "file://%WAV%" << notMedia;
    QTest::newRow("FFmpeg's file protocol") << "ffmpeg://file:%WAV%" << notMedia;
    QTest::newRow("FFmpeg's part of a file") << "ffmpeg://subfile,,start,0,end,0,,:%WAV%" << notMedia;
    QTest::newRow("FFmpeg's concatenation") << "lavf://concat:%WAV%|%WAV%" << notMedia;
    QTest::newRow("FFmpeg's pipe") << "ffmpeg://pipe:0" << notMedia;
    QTest::newRow("standard input") << "-" << notMedia;
    QTest::newRow("standard input by number") << "fd://0" << notMedia;
    // Too long a name for any file.
    QTest::newRow("media in the name") << "hex://" + QString::fromLatin1(tinyWav().toHex()) << QByteArray();
    QTest::newRow("web address without its slashes") << "http:tone.wav" << QByteArray("%MEDIA%");
    QTest::newRow("web address with a line break") << "http://127.0.0.1:1/a.wav\r\nHost: elsewhere" << QByteArray();
    QTest::newRow("NUL character ending the name early") << "%WAV%" + QString(QChar(0)) + ".mp4" << QByteArray();

    // Absolute entries of files that name other files.
    QTest::newRow("play list") << "%DIR%/list.m3u" << QByteArray("%WAV%\n");
    QTest::newRow("play list with a filter graph") << "%DIR%/graph.m3u" << ("av://" + writingGraph + "\n").toUtf8();
    QTest::newRow("edit list") << "%DIR%/edit.mp4" << QByteArray("# mpv EDL v0\n%WAV%\n");
    QTest::newRow("cue sheet") << "%DIR%/sheet.cue"
                               << QByteArray("FILE \"tone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    QTest::newRow("concatenation") << "%DIR%/joined.mp4" << QByteArray("ffconcat version 1.0\nfile 'tone.wav'\n");
    QTest::newRow("segment list") << "%DIR%/segments.m3u8"
                                  << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile://%WAV%\n"
                                                "#EXTINF:1,\ntone.wav\n#EXT-X-ENDLIST\n");
}

void TestEntrySafety::craftedEntriesPlayNothingAndWriteNothing()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, contents);
    entry = filled(entry);
    if (!contents.isNull()) {
        const QString path = LocalFilePath(entry);
        QVERIFY(QFileInfo(path).dir().mkpath("."));
        writeFile(path, contents == "%MEDIA%" ? tinyWav() : filled(QString::fromUtf8(contents)).toUtf8());
        QVERIFY(FileExists(entry));
    }

    StdinWithMedia stdinWithMedia;
    ScriptedDialogs dialogs;
    TMediaPlayer player;
    player.setFileName(entry);
    QCOMPARE(player.Media(), nullptr);
    QCOMPARE(dialogs.errors, QStringList{"Не удаётся воспроизвести файл " + entry + "."});
    player.Play();
    QTest::qWait(300);
    QCOMPARE(readFile(targetPath()), decoy);
    QVERIFY(stdinWithMedia.untouched());
}

void TestEntrySafety::webAddressReachesNoFurtherThanHttp_data()
{
    QTest::addColumn<QString>("path");    // on the server
    QTest::addColumn<bool>("plays");

    QTest::newRow("the file itself") << "/tone.wav" << true;
    QTest::newRow("redirect to another address") << "/moved" << true;
    QTest::newRow("segment list of web addresses") << "/segments.m3u8" << true;
    QTest::newRow("redirect to a file") << "/to-file" << false;
    QTest::newRow("redirect to a filter graph") << "/to-graph" << false;
    QTest::newRow("play list naming a file") << "/file.m3u" << false;
    QTest::newRow("play list naming a filter graph") << "/graph.m3u" << false;
    QTest::newRow("segment list naming a file") << "/file.m3u8" << false;
    QTest::newRow("concatenation naming a file") << "/file.ffconcat" << false;
}

void TestEntrySafety::webAddressReachesNoFurtherThanHttp()
{
    QFETCH(QString, path);
    QFETCH(bool, plays);

    WebServer server;
    const QByteArray wavFile = "file://" + wavPath().toUtf8();
    const QByteArray graph = "av://" + writingGraph.toUtf8();
    server.serve("/tone.wav", tinyWav());
    server.redirect("/moved", "/tone.wav");
    // Two segments of a second each, as a web stream is cut.
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_->path());
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=2", "-c:a", "aac",
                            "-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "segments.m3u8"});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    for (const QString &name : QDir(dir_->path()).entryList({"segments*"}))
        server.serve("/" + name, readFile(dir_->filePath(name)), "application/octet-stream");
    server.redirect("/to-file", wavFile);
    server.redirect("/to-graph", graph);
    server.serve("/file.m3u", wavPath().toUtf8() + "\n", "audio/x-mpegurl");
    server.serve("/graph.m3u", graph + "\n", "audio/x-mpegurl");
    server.serve("/file.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + wavFile + "\n#EXT-X-ENDLIST\n",
                 "application/vnd.apple.mpegurl");
    server.serve("/file.ffconcat", "ffconcat version 1.0\nfile '" + wavFile + "'\n", "text/plain");

    ScriptedDialogs dialogs;
    TMediaPlayer player;
    player.setFileName(server.url(path));
    QCOMPARE(player.Media() != nullptr, plays);
    QCOMPARE(dialogs.errors.size(), plays ? 0 : 1);
    player.Play();
    QTest::qWait(300);
    QCOMPARE(readFile(targetPath()), decoy);
}

// What a web address may reach is given for each load and taken back for the
// next file.
void TestEntrySafety::localFileAfterAWebAddressReachesNoFurther()
{
    WebServer server;
    server.serve("/tone.wav", tinyWav());
    const QString edit = dir_->filePath("edit.mp4");
    writeFile(edit, "# mpv EDL v0\n" + wavPath().toUtf8() + "\n");

    ScriptedDialogs dialogs;
    TMediaPlayer player;
    player.setFileName(server.url("/tone.wav"));
    QVERIFY(player.Media());
    player.setFileName(edit);
    QCOMPARE(player.Media(), nullptr);
    QCOMPARE(dialogs.errors, QStringList{"Не удаётся воспроизвести файл " + edit + "."});
}

void TestEntrySafety::fileThatIsNoRegularFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("named pipe") << "pipe.mp4";
    QTest::newRow("link to a named pipe") << "link.mp4";
    QTest::newRow("socket") << "socket.mp4";
    QTest::newRow("device") << "/dev/zero";
    QTest::newRow("folder") << "folder.mp4";
}

void TestEntrySafety::fileThatIsNoRegularFileIsRefusedAtOnce()
{
    QFETCH(QString, name);
    const QDir dir(dir_->path());
    QCOMPARE(mkfifo("pipe.mp4", 0644), 0);
    QVERIFY(QFile::link("pipe.mp4", "link.mp4"));
    QVERIFY(dir.mkdir("folder.mp4"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(dir.filePath("socket.mp4"));
    qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 1), 0);

    const QString path = dir.absoluteFilePath(name);
    ScriptedDialogs dialogs;
    TMediaPlayer player;
    player.setFileName(TestMedia::audio());
    QElapsedTimer clock;
    clock.start();
    player.setFileName(path);
    const qint64 elapsed = clock.elapsed();
    ::close(listener);
    QCOMPARE(player.Media(), nullptr);
    QCOMPARE(dialogs.errors, QStringList{"Не удаётся воспроизвести файл " + path + "."});
    // libmpv gives up on a named pipe without a writer after ten seconds.
    QVERIFY2(elapsed < 5000, QByteArray::number(elapsed));
}

void TestEntrySafety::relativeEntryPlaysTheFileTheTestFound_data()
{
    QTest::addColumn<QString>("entry");

    QTest::newRow("in a folder below") << "media/tone.wav";
    QTest::newRow("through the folder above") << "media/../media/tone.wav";
    QTest::newRow("named like a protocol") << "av:/tone.wav";
    QTest::newRow("named like standard input") << "-";
}

void TestEntrySafety::relativeEntryPlaysTheFileTheTestFound()
{
    QFETCH(QString, entry);
    const QString path = dir_->path() + "/" + entry;
    QCOMPARE(LocalFilePath(entry), path);
    QVERIFY(QFileInfo(path).dir().mkpath("."));
    // Longer than what standard input holds.
    QVERIFY(QFile::copy(TestMedia::audio(), path));
    QVERIFY(FileExists(entry));

    StdinWithMedia stdinWithMedia;
    ScriptedDialogs dialogs;
    TMediaPlayer player;
    player.setFileName(entry);
    QVERIFY(player.Media());
    QCOMPARE(player.Media()->Duration, TestMedia::audioDurationMs);
    QVERIFY(dialogs.errors.isEmpty());
    QVERIFY(stdinWithMedia.untouched());

    // From another working folder the entry names another file, missing.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    QVERIFY(!FileExists(entry) || QDir::tempPath() == dir_->path());
}

QTEST_MAIN(TestEntrySafety)
#include "tst_entrysafety.moc"
