#include "testfiles.h"
#include "xwindow.h"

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

// The window's area without its frame, and where its frame is: Top and Left
// are the frame's corner.
QSize clientSize(const QString &id)
{
    return XWindow::ofId(id.toULong()).client.size();
}

QPoint framePosition(const QString &id)
{
    return XWindow::ofId(id.toULong()).frame.topLeft();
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
        QVERIFY2(QFile::exists(player()), "the player executable is built");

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

        // Every further start puts both windows back where the first left
        // them, and closing it again writes the same places.
        const QByteArray afterFirst = playAsAUser(home.path(), {384, 248}, {467, 242}, list);
        for (int start = 2; start <= 5 && !QTest::currentTestFailed(); ++start) {
            const QByteArray afterNext = restartAndClose(home.path(), afterFirst);
            QCOMPARE(afterNext, afterFirst);
        }
    }

private:
    QString player() const
    {
        return QString::fromLocal8Bit(qgetenv("TOLVU_TEST_BUILD")) + QStringLiteral("/../tolvu-player");
    }

    void startPlayer(QProcess &process, const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(player(), {});
        QVERIFY(process.waitForStarted());
    }

    // Starts the player and waits for its window, with its frame at the place.
    void startAt(QProcess &process, const QString &home, QPoint playerAt, QString *main)
    {
        startPlayer(process, home);
        const QString pid = QString::number(process.processId());
        QTRY_VERIFY2_WITH_TIMEOUT(!(*main = findWindow(pid, QStringLiteral("Толву"))).isEmpty(),
                                  qPrintable(QStringLiteral("the player (%1) shows no window of its own; its output: %2")
                                                 .arg(process.state() == QProcess::Running ? QStringLiteral("running")
                                                                                           : QStringLiteral("ended"))
                                                 .arg(QString::fromLocal8Bit(process.readAllStandardError()))),
                                  20000);
        QTRY_COMPARE_WITH_TIMEOUT(framePosition(*main), playerAt, 10000);
    }

    // The window manager closes the window; the program ends.
    void closeByTheWindowManager(QProcess &process, const QString &main)
    {
        sendDeleteWindow(main);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // Plays the list through, shows the play list, goes into full screen
    // and out, closes; returns the settings file written.
    QByteArray playAsAUser(const QString &home, QPoint playerAt, QPoint listAt, const QByteArray &list)
    {
        QProcess process;
        QString main;
        [&] {
            startAt(process, home, playerAt, &main);
            if (QTest::currentTestFailed())
                return;
            const QString pid = QString::number(process.processId());
            QTRY_COMPARE_WITH_TIMEOUT(windowName(main), QStringLiteral("Толву.Плеер "), 10000);
            QCOMPARE(clientSize(main), QSize(910, 366));

            // Enter presses the play button, which resumes the saved entry. The
            // button takes the focus on the position timer's first tick, a tenth
            // of a second after the start: a user's first key comes later.
            QTest::qWait(500);
            press(main, QStringLiteral("Return"));
            QTRY_COMPARE_WITH_TIMEOUT(windowName(main), QStringLiteral("Толву.Плеер : one Длительность 00:00:01"),
                                      10000);
            // At its end the next entry follows by itself.
            QTRY_COMPARE_WITH_TIMEOUT(windowName(main),
                                      QStringLiteral("Толву.Плеер : two (0x0) Длительность 00:00:01"), 15000);

            // F12 shows the play list, which names the entry that plays.
            press(main, QStringLiteral("F12"));
            QString playList;
            QTRY_VERIFY_WITH_TIMEOUT(!(playList = findWindow(pid, QStringLiteral("Играет 2 трек из 2"))).isEmpty(),
                                     10000);
            QTRY_COMPARE_WITH_TIMEOUT(framePosition(playList), listAt, 10000);
            press(main, QStringLiteral("F12"));
            QTRY_VERIFY_WITH_TIMEOUT(findWindow(pid, QStringLiteral("Играет")).isEmpty(), 10000);

            // F9 fills the screen; Esc shows the controls; F10 leaves at 817 x 366
            // where the window was.
            const QString display = xdotool({QStringLiteral("getdisplaygeometry")});
            press(main, QStringLiteral("F9"));
            QTRY_COMPARE_WITH_TIMEOUT(
                QStringLiteral("%1 %2").arg(clientSize(main).width()).arg(clientSize(main).height()), display, 10000);
            press(main, QStringLiteral("Escape"));
            press(main, QStringLiteral("F10"));
            QTRY_COMPARE_WITH_TIMEOUT(clientSize(main), QSize(817, 366), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(framePosition(main), playerAt, 10000);
            closeByTheWindowManager(process, main);
            QCOMPARE(readFile(home + QStringLiteral("/tolvu.listbox.ini")), list);
        }();
        if (QTest::currentTestFailed())
            return {};

        const QByteArray settings = QByteArray("\xEF\xBB\xBF")
            + QStringLiteral("[List]\nLast=1\nPos=0\nTop=%1\nLeft=%2\nRepeat=0\nShuffle=0\nVolume=0\n\n"
                             "[Form]\nTop=%3\nLeft=%4\n\n")
                  .arg(listAt.y())
                  .arg(listAt.x())
                  .arg(playerAt.y())
                  .arg(playerAt.x())
                  .toUtf8();
        const QByteArray written = readFile(home + QStringLiteral("/tolvu.settings.ini"));
        if (written != settings)
            QTest::qFail(qPrintable(QStringLiteral("settings written:\n") + QString::fromUtf8(written)), __FILE__,
                         __LINE__);
        return written;
    }

    // Starts again with the settings of the first run: the player window and
    // the play list come back where they were.
    QByteArray restartAndClose(const QString &home, const QByteArray &settings)
    {
        static const QRegularExpression form(QStringLiteral("\\[Form\\]\nTop=(-?\\d+)\nLeft=(-?\\d+)"));
        static const QRegularExpression listPlace(QStringLiteral("\\[List\\][^\\[]*Top=(-?\\d+)\nLeft=(-?\\d+)"));
        const QRegularExpressionMatch f = form.match(QString::fromUtf8(settings));
        const QRegularExpressionMatch l = listPlace.match(QString::fromUtf8(settings));
        if (!f.hasMatch() || !l.hasMatch())
            return {};
        const QPoint playerAt(f.captured(2).toInt(), f.captured(1).toInt());
        const QPoint listAt(l.captured(2).toInt(), l.captured(1).toInt());

        QProcess process;
        QString main;
        [&] {
            startAt(process, home, playerAt, &main);
            if (QTest::currentTestFailed())
                return;
            const QString pid = QString::number(process.processId());
            QTest::qWait(500);
            press(main, QStringLiteral("F12"));
            QString playList;
            QTRY_VERIFY_WITH_TIMEOUT(!(playList = findWindow(pid, QStringLiteral("Список"))).isEmpty(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(framePosition(playList), listAt, 10000);
            closeByTheWindowManager(process, main);
        }();
        return readFile(home + QStringLiteral("/tolvu.settings.ini"));
    }
};

QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
