#include "forms.h"
#include "ordinaryuser.h"
#include "playstate.h"
#include "testfiles.h"
#include "testmedia.h"

#include "PlaySteps.h"
#include "Unit1.h"
#include "Unit2.h"
#include "platform/desktop/SysInfo.h"
#include "platform/files/TIniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Inputs a user can hand the player by mistake: unplayable, missing and
// oddly named media, and damaged settings and list files. Whatever the input,
// the player keeps running and stays usable, tells the user where the
// program has a message for it, and the list file keeps every entry it held.
class TestBadInput : public QObject {
    Q_OBJECT
public:
    enum class Way { DoubleClick, OpenButton, Next };
    // NothingPlays: no load was tried; CannotPlay: a load was tried and the
    // player said that the file cannot be played.
    enum class Outcome { Plays, MissingFileBox, NothingPlays, CannotPlay };

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mediaEntry_data();
    void mediaEntry();
    void settingsFile_data();
    void settingsFile();
    void listFile_data();
    void listFile();

private:
    struct Input {
        const char *name;
        QString path;
        Outcome doubleClick, openButton, next;
    };
    QList<Input> inputs_;
    QTemporaryDir fixtures_;
    int silentServer_ = -1;   // a listening socket that never answers
    QString good_;
};

Q_DECLARE_METATYPE(TestBadInput::Way)
Q_DECLARE_METATYPE(TestBadInput::Outcome)

namespace {

using Outcome = TestBadInput::Outcome;
using Way = TestBadInput::Way;

// How long libmpv may take to give up on a file, with room to spare.
constexpr int engineTimeoutMs = 10000;
constexpr int generousMs = 3 * engineTimeoutMs;

QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes += littleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
    }
    return bytes;
}

// A TCP socket listening on the loopback; the kernel completes connections
// to it while nobody ever reads them. Returns the socket, and its port.
int listenOnLoopback(quint16 *port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(fd, 64) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// A copy of the good video under a folder whose whole path is length
// characters long, made of nested folders.
QString longPath(const QString &base, const QString &source, int length)
{
    QString dir = base + QStringLiteral("/long");
    const int fileLength = 40;    // "/" and the file's name
    while (dir.size() + fileLength < length) {
        const int part = qMin(200, length - fileLength - int(dir.size()) - 1);
        if (part < 1)
            break;
        dir += QLatin1Char('/') + QString(part, QLatin1Char('d'));
    }
    QDir().mkpath(dir);
    const QString name = QString(length - dir.size() - 1 - 4, QLatin1Char('f')) + QStringLiteral(".mp4");
    const QString path = dir + QLatin1Char('/') + name;
    QFile::copy(source, path);
    return path;
}

bool isPlaying(const QString &path)
{
    return Form1->MediaPlayer1->State() == TMediaState::Playing && Form1->MediaPlayer1->FileName() == path;
}

QString missingFileText(const QString &path)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не найден.");
}

// Double-clicks entry i of the play list as the list's handler sees it.
void doubleClick(int i)
{
    Form2->ListBox1->SelectItem(i);
    Form2->ListBox1DblClick(Form2->ListBox1);
}

} // namespace

void TestBadInput::initTestCase()
{
    QVERIFY(fixtures_.isValid());
    good_ = TestMedia::video();
    const QString dir = fixtures_.path();
    auto copyOfGood = [&](const QString &name) {
        const QString path = dir + QLatin1Char('/') + name;
        QFile::copy(good_, path);
        return path;
    };

    const QString empty = dir + QStringLiteral("/empty.mp4");
    writeFile(empty, {});
    const QString text = TestMedia::notMedia();
    const QString truncated = dir + QStringLiteral("/truncated.mp4");
    const QByteArray whole = readFile(good_);
    writeFile(truncated, whole.first(whole.size() / 2));
    if (QTest::currentTestFailed())
        return;
    // A folder with a playable file in it: the folder itself is no media.
    const QString folder = dir + QStringLiteral("/folder.mp4");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(good_, folder + QStringLiteral("/inside.mp4")));
    const QString dangling = dir + QStringLiteral("/dangling.mp4");
    QVERIFY(QFile::link(dir + QStringLiteral("/gone.mp4"), dangling));
    const QString unreadable = copyOfGood(QStringLiteral("unreadable.mp4"));
    QVERIFY(QFile::setPermissions(unreadable, {}));

    // A port that refuses connections: one that was just free.
    quint16 closedPort = 0, silentPort = 0;
    const int probe = listenOnLoopback(&closedPort);
    QVERIFY(probe >= 0);
    ::close(probe);
    silentServer_ = listenOnLoopback(&silentPort);
    QVERIFY(silentServer_ >= 0);

    const QString longOne = longPath(dir, good_, 4000);
    QCOMPARE(longOne.size(), 4000);

    const auto N = Outcome::NothingPlays, P = Outcome::Plays, M = Outcome::MissingFileBox,
               C = Outcome::CannotPlay;
    inputs_ = {
        {"zero-byte file", empty, C, C, C},
        {"text file named .mp4", text, C, C, C},
        {"truncated mp4", truncated, C, C, C},
        {"directory", folder, M, C, N},
        {"dangling symbolic link", dangling, M, C, N},
        {"no read permission", unreadable, C, C, C},
        {"name with spaces", copyOfGood(QStringLiteral("a clip with  spaces .mp4")), P, P, P},
        {"name with quotes", copyOfGood(QStringLiteral("it's a \"clip\" `x`.mp4")), P, P, P},
        {"Cyrillic name", copyOfGood(QStringLiteral("Клип Ёжик в тумане.mp4")), P, P, P},
        {"4000-character path", longOne, P, P, P},
        {"http, connection refused",
         QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(closedPort), M, C, C},
        {"http, server never answers",
         QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(silentPort), M, C, C},
        {"http, unknown host", QStringLiteral("http://tolvu-player.invalid/clip.mp4"), M, C, C},
    };
}

void TestBadInput::cleanupTestCase()
{
    if (silentServer_ >= 0)
        ::close(silentServer_);
}

void TestBadInput::mediaEntry_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Way>("way");
    QTest::addColumn<Outcome>("expected");
    for (const Input &input : std::as_const(inputs_)) {
        const QByteArray name(input.name);
        QTest::newRow((name + ", double-click").constData()) << input.path << Way::DoubleClick << input.doubleClick;
        QTest::newRow((name + ", open button").constData()) << input.path << Way::OpenButton << input.openButton;
        QTest::newRow((name + ", next").constData()) << input.path << Way::Next << input.next;
    }
}

// The entry comes second in the play list, after a good file; nothing plays
// before the command. Afterwards a double-click on the good file plays it.
void TestBadInput::mediaEntry()
{
    QFETCH(QString, path);
    QFETCH(Way, way);
    QFETCH(Outcome, expected);
    if (path.endsWith(QStringLiteral("/unreadable.mp4"))) {
        RUN_AS_ORDINARY_USER();
        QVERIFY2(!QFile(path).open(QIODevice::ReadOnly), "the file of mode 000 stays readable");
    }

    Forms forms(Forms::Engine::Real);
    forms.start();
    PlayState::stopTimers();
    forms.setList({good_, path});

    QElapsedTimer elapsed;
    elapsed.start();
    switch (way) {
    case Way::DoubleClick:
        doubleClick(1);
        break;
    case Way::OpenButton:
        forms.dialogs.queueOpen({path});
        Form1->bOpenClick(Form1->bOpen);
        break;
    case Way::Next:
        // Current entry: the good file. A web address is played only by the
        // next command's last step, which needs repeat; shuffle picks it.
        Form2->iiCheck->setText(QStringLiteral("0"));
        Form2->ListBox1->SelectItem(0);
        if (IsWebAddress(path)) {
            Form2->cRepeat->setChecked(true);
            Form2->cShuffle->setChecked(true);
            SetRandomSource([](int) { return 1; });
        }
        Form1->bNextClick(Form1->bNext);
        break;
    }
    QVERIFY2(elapsed.elapsed() < generousMs, qPrintable(QString::number(elapsed.elapsed())));

    switch (expected) {
    case Outcome::Plays:
        QTRY_VERIFY(isPlaying(path));
        QCOMPARE(forms.dialogs.messages, QStringList());
        break;
    case Outcome::MissingFileBox:
        QCOMPARE(forms.dialogs.messages, QStringList{missingFileText(path)});
        QVERIFY(!Form1->MediaPlayer1->Media());
        break;
    case Outcome::NothingPlays:
    case Outcome::CannotPlay:
        QCOMPARE(forms.dialogs.messages, QStringList());
        QVERIFY(!Form1->MediaPlayer1->Media());
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
        break;
    }
    const QStringList cannotPlay{QStringLiteral("Не удаётся воспроизвести файл ") + path + QLatin1Char('.')};
    QCOMPARE(forms.dialogs.errors, expected == Outcome::CannotPlay ? cannotPlay : QStringList());
    forms.dialogs.errors.clear();

    doubleClick(0);
    QTRY_VERIFY(isPlaying(good_));
    QCOMPARE(forms.dialogs.errors, QStringList());
}

void TestBadInput::settingsFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("repeat");   // as read
    QTest::addColumn<QByteArray>("mark");   // of the file written at close
    QTest::addColumn<QByteArray>("kept");   // a line the file still holds after close

    const QByteArray utf8Mark("\xEF\xBB\xBF");
    const QString valid = QStringLiteral("[Form]\r\nTop=100\r\n[List]\r\nRepeat=1\r\n");
    QTest::newRow("random bytes") << randomBytes(64 * 1024, 1) << false << utf8Mark << QByteArray();
    QTest::newRow("UTF-16 LE with mark")
        << utf16(valid, true) << true << QByteArray("\xFF\xFE") << utf16(QStringLiteral("Repeat=1\n"), true).sliced(2);
    QTest::newRow("UTF-16 BE with mark")
        << utf16(valid, false) << true << QByteArray("\xFE\xFF") << utf16(QStringLiteral("Repeat=1\n"), false).sliced(2);
    QTest::newRow("10 MB of junk before a valid section")
        << randomBytes(10 * 1024 * 1024, 2) + "\n" + valid.toUtf8() << true << utf8Mark << QByteArray("\nRepeat=1\n");
    QTest::newRow("NUL bytes only") << QByteArray(4096, '\0') << false << utf8Mark << QByteArray();
    QTest::newRow("NUL bytes around values")
        << bytes("\0[List]\0\nRepeat=1\0\n\0\0") << true << utf8Mark << QByteArray("\nRepeat=1\n");
    QTest::newRow("invalid UTF-8 in a key of its own")
        << QByteArray("[List]\nRepeat=1\nNote=caf\xE9 \xC3\x28\n") << true << utf8Mark
        << QByteArray("\nNote=caf\xE9 \xC3\x28\n");
    QTest::newRow("Latin-1 byte at the very end")
        << QByteArray("[List]\nRepeat=1\nNote=caf\xE9") << true << utf8Mark << QByteArray("\nNote=caf\xE9\n");
    QTest::newRow("UTF-16 LE with an odd last byte")
        << utf16(valid, true) + "\xE9" << true << QByteArray("\xFF\xFE")
        << utf16(QStringLiteral("\n\n"), true).sliced(2) + "\xE9";
}

// Start-up goes through with defaults for what cannot be read, and close
// writes a settings file that reads back.
void TestBadInput::settingsFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, repeat);
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, kept);

    Forms forms;
    forms.writeHome(QStringLiteral("tolvu.settings.ini"), contents);
    forms.start();
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер "));
    QCOMPARE(Form2->cRepeat->isChecked(), repeat);
    forms.close();

    QCOMPARE(forms.dialogs.errors, QStringList());
    const QByteArray saved = forms.readHome(QStringLiteral("tolvu.settings.ini"));
    QVERIFY(saved.startsWith(mark));
    QVERIFY(saved.contains(kept));
    const TIniFile ini = TIniFile::fromData(saved);
    QCOMPARE(ini.ReadBool(QStringLiteral("List"), QStringLiteral("Repeat"), !repeat), repeat);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1), Form1->Top());
}

void TestBadInput::listFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("count");   // entries loaded

    QTest::newRow("invalid UTF-8")
        << QByteArray("/m/good.mp3\n/m/caf\xE9.mp3\n/m/\xC3\x28\xFF\xF0\x9F.mp3\n/m/\xED\xB2\x80.mp3\n") << 4;
    QTest::newRow("invalid UTF-8 after a mark") << QByteArray("\xEF\xBB\xBF/m/\xE9t\xE9.mp3\n") << 1;
    QTest::newRow("NUL bytes") << bytes("/m/a\0b.mp3\n\0\n/m/c.mp3\n") << 3;
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "/home/user/Музыка/Альбом " + QByteArray::number(i / 12) + "/Дорожка " + QByteArray::number(i)
                + ".mp3\n";
    QTest::newRow("100,000 entries") << many << 100000;
    QTest::newRow("1 MB line") << "/m/" + QByteArray(1024 * 1024, 'x') + ".mp3\n/m/next.mp3\n" << 2;
    QTest::newRow("Latin-1 byte at the very end") << QByteArray("/m/good.mp3\n/m/Caf\xE9") << 2;
    QTest::newRow("cut-off character at the very end, after a mark")
        << QByteArray("\xEF\xBB\xBF/m/good.mp3\n/m/\xD0") << 2;
}

// The list loads whole, and close writes every entry back byte for byte:
// the file changes only by the UTF-8 byte-order mark and the final line
// break it gains.
void TestBadInput::listFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, count);

    Forms forms;
    forms.writeHome(QStringLiteral("tolvu.listbox.ini"), contents);
    forms.start();
    QCOMPARE(Form2->ListBox1->Count(), count);
    forms.close();

    QCOMPARE(forms.dialogs.errors, QStringList());
    const QByteArray mark("\xEF\xBB\xBF");
    QByteArray expected = contents.startsWith(mark) ? contents : mark + contents;
    if (!expected.endsWith('\n'))
        expected += '\n';
    const QByteArray saved = forms.readHome(QStringLiteral("tolvu.listbox.ini"));
    if (saved != expected) {
        // Name the first entry that changed rather than dumping the file.
        const QList<QByteArray> was = expected.split('\n'), is = saved.split('\n');
        for (qsizetype i = 0; i < qMin(was.size(), is.size()); ++i)
            QVERIFY2(was[i] == is[i], qPrintable(QStringLiteral("line %1: %2 became %3")
                                                     .arg(i + 1)
                                                     .arg(QString::fromLatin1(was[i].left(80).toHex(' ')),
                                                          QString::fromLatin1(is[i].left(80).toHex(' ')))));
        QCOMPARE(is.size(), was.size());
    }
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
