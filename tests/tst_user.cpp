#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>

// A run as a user: the built player as its own process under the X server,
// driven with real key presses, watched through its windows' titles and
// geometry as a desktop sees them, closed by the window manager's message,
// and judged by the two files it leaves in its home directory.
namespace {

// Runs a helper program, killed when it has not ended in time; exitCode
// receives -1 then.
QString run(const QString &program, const QStringList &args, int timeoutMs = 20000, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool ended = p.waitForFinished(timeoutMs);
    if (!ended) {
        p.kill();
        p.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QString xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

QString windowName(const QString &id)
{
    return xdotool({QStringLiteral("getwindowname"), id});
}

QRect windowGeometry(const QString &id)
{
    const QString text = xdotool({QStringLiteral("getwindowgeometry"), id});
    static const QRegularExpression re(QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

// The visible window of the process whose title contains the text.
QString findWindow(const QString &pid, const QString &text)
{
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (windowName(id).contains(text))
            return id;
    }
    return {};
}

void press(const QString &id, const QString &key)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
}

// Asks the window to close as a window manager does: WM_DELETE_WINDOW.
void sendDeleteWindow(const QString &id)
{
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = id.toULong();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}


} // namespace

class TestUser : public QObject {
    Q_OBJECT
private slots:
    void playsTheListAndKeepsItsFiles()
    {
        const QString player = QString::fromLocal8Bit(qgetenv("TOLVU_TEST_BUILD")) + QStringLiteral("/../tolvu-player");
        QVERIFY2(QFile::exists(player), "the player executable is built");

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString one = home.filePath(QStringLiteral("one.wav"));
        const QString two = home.filePath(QStringLiteral("two.wav"));
        for (const QString &path : {one, two}) {
            int exitCode = -1;
            run(QStringLiteral("ffmpeg"),
                {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"), path},
                60000, &exitCode);
            QCOMPARE(exitCode, 0);
        }
        const QByteArray bom("\xEF\xBB\xBF");
        const QByteArray list = bom + one.toUtf8() + '\n' + two.toUtf8() + '\n';
        QFile listFile(home.filePath(QStringLiteral("tolvu.listbox.ini")));
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        listFile.write(list);
        listFile.close();
        QFile settingsFile(home.filePath(QStringLiteral("tolvu.settings.ini")));
        QVERIFY(settingsFile.open(QIODevice::WriteOnly));
        settingsFile.write("[List]\nLast=0\nPos=0\n");
        settingsFile.close();

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(player, {});
        QVERIFY(process.waitForStarted());
        const QString pid = QString::number(process.processId());

        QString main;
        QTRY_VERIFY_WITH_TIMEOUT(!(main = findWindow(pid, QStringLiteral("Толву"))).isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(windowName(main), QStringLiteral("Толву.Плеер "), 10000);
        QCOMPARE(windowGeometry(main), QRect(384, 248, 910, 366));

        // Enter presses the play button, which resumes the saved entry. The
        // button takes the focus on the position timer's first tick, a tenth
        // of a second after the start: a user's first key comes later.
        QTest::qWait(500);
        press(main, QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(windowName(main), QStringLiteral("Толву.Плеер : one Длительность 00:00:01"), 10000);
        // At its end the next entry follows by itself.
        QTRY_COMPARE_WITH_TIMEOUT(windowName(main), QStringLiteral("Толву.Плеер : two (0x0) Длительность 00:00:01"),
                                  15000);

        // F12 shows the play list, which names the entry that plays.
        press(main, QStringLiteral("F12"));
        QString playList;
        QTRY_VERIFY_WITH_TIMEOUT(!(playList = findWindow(pid, QStringLiteral("Играет 2 трек из 2"))).isEmpty(), 10000);
        QCOMPARE(windowGeometry(playList).topLeft(), QPoint(467, 242));
        press(main, QStringLiteral("F12"));
        QTRY_VERIFY_WITH_TIMEOUT(findWindow(pid, QStringLiteral("Играет")).isEmpty(), 10000);

        // F9 fills the screen; Esc shows the controls; F10 leaves at 817 x 366.
        const QString display = xdotool({QStringLiteral("getdisplaygeometry")});
        press(main, QStringLiteral("F9"));
        QTRY_COMPARE_WITH_TIMEOUT(QStringLiteral("%1 %2").arg(windowGeometry(main).width()).arg(windowGeometry(main).height()),
                                  display, 10000);
        press(main, QStringLiteral("Escape"));
        press(main, QStringLiteral("F10"));
        QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(main).size(), QSize(817, 366), 10000);

        // The window manager closes the window; the program ends.
        const QRect last = windowGeometry(main);
        sendDeleteWindow(main);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QCOMPARE(readFile(home.filePath(QStringLiteral("tolvu.listbox.ini"))), list);
        const QByteArray settings = bom
            + QStringLiteral("[List]\nLast=1\nPos=0\nTop=242\nLeft=467\nRepeat=0\nShuffle=0\nVolume=0\n\n"
                             "[Form]\nTop=%1\nLeft=%2\n\n")
                  .arg(last.y())
                  .arg(last.x())
                  .toUtf8();
        QCOMPARE(readFile(home.filePath(QStringLiteral("tolvu.settings.ini"))), settings);
    }
};

QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
