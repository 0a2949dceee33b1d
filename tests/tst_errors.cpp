#include "scripteddialogs.h"

#include "platform/desktop/DesktopSession.h"
#include "platform/widgets/TApplication.h"
#include "platform/widgets/TButton.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The application's default error handling: an error that escapes an event
// handler is shown and the program goes on; an error at start-up ends the
// program with its message and a non-zero exit status. Every wait for the
// player and for the helper programs has a bound.
class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void errorInAHandlerIsShownAndTheProgramGoesOn()
    {
        ScriptedDialogs dialogs;
        QWidget window;
        auto *button = new TButton(&window);
        int presses = 0;
        // Connected as the windows connect their handlers.
        connect(button, &QPushButton::clicked, Handler([&presses] {
                    if (++presses == 1)
                        throw std::runtime_error("Сбой обработчика");
                }));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(dialogs.errors, QStringList{QStringLiteral("Сбой обработчика")});
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses, 2);
        QCOMPARE(dialogs.errors.size(), 1);
    }

    void startUpErrorEndsTheProgram()
    {
        // A home "directory" that is a plain file: neither file can be made.
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        QFile f(home);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        expectStartUpError(home, QStringLiteral("tolvu.listbox.ini"));
    }

    // Only regular files of a sane size are read: anything else in place of
    // either file ends start-up at once with the message, as an unreadable
    // file does, instead of waiting for a writer or reading without end.
    void startUpRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        for (const char *file : {"tolvu.settings.ini", "tolvu.listbox.ini"}) {
            for (const char *kind : {"named pipe", "socket", "link to /dev/zero", "larger than 1 GB"})
                QTest::addRow("%s, %s", file, kind) << QString::fromLatin1(file) << QString::fromLatin1(kind);
        }
    }
    void startUpRefusesWhatIsNoFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QTemporaryDir home;
        const QByteArray path = QFile::encodeName(home.filePath(file));
        int socketFd = -1;
        if (kind == "named pipe") {
            QCOMPARE(mkfifo(path.constData(), 0644), 0);
        } else if (kind == "socket") {
            socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(path.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), path.size());
            QCOMPARE(bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        } else if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), home.filePath(file)));
        } else {
            QFile big(home.filePath(file));
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(MaxWholeFileSize + 1));    // sparse: takes no room on disk
        }
        expectStartUpError(home.path(), file);
        if (socketFd >= 0)
            ::close(socketFd);
    }

    // Without a desktop to show its windows on (over ssh, on a console, a
    // display that is gone) the player says so in one line and ends with 1:
    // no abort, no core dump, nothing written to the home directory.
    void noDesktopEndsWithOneLine_data()
    {
        QTest::addColumn<QString>("display");           // empty: unset
        QTest::addColumn<QString>("waylandDisplay");
        QTest::newRow("no display at all") << QString() << QString();
        QTest::newRow("an X display that nobody serves") << QStringLiteral(":7301") << QString();
        QTest::newRow("a Wayland display that nobody serves") << QString() << QStringLiteral("tolvu-test-none");
    }
    void noDesktopEndsWithOneLine()
    {
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        const QString player = playerPath();
        if (!QFile::exists(player))
            QSKIP("the player executable is not built");
        if (!display.isEmpty())
            QVERIFY2(!QFile::exists(QStringLiteral("/tmp/.X11-unix/X7301")), "display :7301 is served here");
        QTemporaryDir home;
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_DEBUG_PLUGINS"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        if (!waylandDisplay.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(player, {});
        QVERIFY(process.waitForStarted(10000));
        const bool ended = process.waitForFinished(20000);
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QByteArray errors = process.readAllStandardError();
        const QByteArray output = process.readAllStandardOutput();
        const QByteArray seen = "standard error: " + errors + "\nstandard output: " + output;
        QVERIFY2(ended, seen.constData());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, seen.constData());
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(errors),
                 QStringLiteral("tolvu-player: ") + StartupMessages::NoDesktopText() + QLatin1Char('\n'));
        QCOMPARE(output, QByteArray());
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

private:
    static QString playerPath()
    {
        return QString::fromLocal8Bit(qgetenv("TOLVU_TEST_BUILD")) + QStringLiteral("/../tolvu-player");
    }

    // Starts the player with the given home directory and expects start-up
    // to end with the message that names the file, and exit status 1.
    static void expectStartUpError(const QString &home, const QString &file)
    {
        const QString player = playerPath();
        if (!QFile::exists(player))
            QSKIP("the player executable is not built");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(player, {});
        QVERIFY(process.waitForStarted(10000));
        auto cleanup = qScopeGuard([&] {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(5000);
            }
        });
        QByteArray errors;
        QTRY_VERIFY2_WITH_TIMEOUT((errors += process.readAllStandardError()).contains(file.toUtf8())
                                      || process.state() == QProcess::NotRunning,
                                  qPrintable(QStringLiteral("the player runs after %1 ms without naming the file; it "
                                                            "wrote: \"%2\"")
                                                 .arg(clock.elapsed())
                                                 .arg(QString::fromLocal8Bit(errors))),
                                  20000);
        qInfo("message after %lld ms", qint64(clock.elapsed()));
        QVERIFY2(errors.contains("tolvu-player: "), errors.constData());
        QVERIFY2(errors.contains(QFile::encodeName(home)), errors.constData());
        const QString lastSeen = answerErrorBox(process, 20000);
        QVERIFY2(process.state() == QProcess::NotRunning,
                 qPrintable(QStringLiteral("the player still runs after 20 s of answering its error box; ") + lastSeen));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
    }

    // Runs a helper program, killed when it has not ended within timeoutMs.
    static QByteArray run(const QString &program, const QStringList &args, int timeoutMs = 5000)
    {
        QProcess helper;
        helper.start(program, args);
        if (!helper.waitForFinished(timeoutMs)) {
            helper.kill();
            helper.waitForFinished(1000);
        }
        return helper.readAllStandardOutput();
    }

    // The error box waits for the user: answers it with Enter until the
    // player ends or the time is up. Returns what it saw last of the
    // player's windows.
    static QString answerErrorBox(QProcess &process, int timeoutMs)
    {
        const QString pid = QString::number(process.processId());
        QString lastSeen = QStringLiteral("no window of the player seen");
        QDeadlineTimer deadline(timeoutMs);
        while (process.state() == QProcess::Running && !deadline.hasExpired()) {
            const QList<QByteArray> windows =
                run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--pid"), pid})
                    .split('\n');
            const QByteArray window = windows.size() > 1 ? windows[windows.size() - 2] : QByteArray();
            if (!window.isEmpty()) {
                lastSeen = QStringLiteral("Enter pressed in window %1 titled \"%2\"")
                               .arg(QString::fromLatin1(window),
                                    QString::fromUtf8(run(QStringLiteral("xdotool"),
                                                          {QStringLiteral("getwindowname"), QString::fromLatin1(window)})
                                                          .trimmed()));
                run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QString::fromLatin1(window),
                                                QStringLiteral("key"), QStringLiteral("Return")});
            }
            process.waitForFinished(200);
        }
        return lastSeen;
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestErrors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errors.moc"
