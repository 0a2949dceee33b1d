#include <QProcess>
#include <QtTest>

// The package lists of scripts/install-deps: `make run` installs what
// building and running the player need and nothing the tests or the
// benchmarks bring (window managers, a sound server, X test tools), which a
// desktop has of its own or does not need.
class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void runListHoldsNoTestPackage_data()
    {
        QTest::addColumn<QString>("package");
        for (const char *package : {"openbox", "xfwm4", "mutter", "kwin-x11", "kwin-style-breeze", "marco",
                                    "fluxbox", "icewm", "i3-wm", "pulseaudio", "pulseaudio-utils", "xdotool",
                                    "xvfb", "xauth", "ffmpeg", "mpv", "clang", "dbus-daemon", "x11-utils"})
            QTest::newRow(package) << QString::fromLatin1(package);
    }
    void runListHoldsNoTestPackage()
    {
        QFETCH(QString, package);
        const QStringList run = list(QStringLiteral("run"));
        QVERIFY2(!run.contains(package), qPrintable(run.join(u' ')));
    }

    // Each command's list holds what building and running the player need:
    // `make test`, `make bench` and `make fuzz` build the player too.
    void everyListHoldsTheRunList_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"test", "bench", "fuzz"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    void everyListHoldsTheRunList()
    {
        QFETCH(QString, command);
        const QStringList packages = list(command);
        for (const QString &package : list(QStringLiteral("run")))
            QVERIFY2(packages.contains(package), qPrintable(package + QStringLiteral(" is missing")));
    }

private:
    // The packages install-deps prints for a command, one a line.
    static QStringList list(const QString &command)
    {
        const QString script = QFINDTESTDATA("../scripts/install-deps");
        if (script.isEmpty())
            QTest::qFail("scripts/install-deps not found", __FILE__, __LINE__);
        QProcess process;
        process.start(script, {QStringLiteral("--list"), command});
        const bool ended = process.waitForFinished(30000);
        if (!ended)
            process.kill();
        const QByteArray errors = process.readAllStandardError();
        if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QTest::qFail(qPrintable(QStringLiteral("install-deps --list %1 failed: %2")
                                        .arg(command, QString::fromUtf8(errors))),
                         __FILE__, __LINE__);
            return {};
        }
        const QStringList packages =
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (packages.isEmpty())
            QTest::qFail("install-deps printed no packages", __FILE__, __LINE__);
        return packages;
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
