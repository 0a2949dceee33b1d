#include "scripteddialogs.h"

#include "platform/TApplication.h"
#include "platform/TButton.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// The application's default error handling: an error that escapes an event
// handler is shown and the program goes on; an error at start-up ends the
// program with its message and a non-zero exit status.
class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void errorInAHandlerIsShownAndTheProgramGoesOn()
    {
        ScriptedDialogs dialogs;
        QWidget window;
        auto *button = new TButton(&window);
        int presses = 0;
        connect(button, &QPushButton::clicked, [&presses] {
            if (++presses == 1)
                throw std::runtime_error("Сбой обработчика");
        });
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
        const QString player = QString::fromLocal8Bit(qgetenv("TOLVU_TEST_BUILD")) + QStringLiteral("/../tolvu-player");
        if (!QFile::exists(player))
            QSKIP("the player executable is not built");
        // A home "directory" that is a plain file: neither file can be made.
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        QFile f(home);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(env);
        process.start(player, {});
        QVERIFY(process.waitForStarted());
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += process.readAllStandardError()).contains("tolvu.listbox.ini")
                                     || process.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY(errors.contains("tolvu-player: "));
        // The error box waits for the user: answer it with Enter.
        const QString pid = QString::number(process.processId());
        for (int i = 0; i < 100 && process.state() == QProcess::Running; ++i) {
            QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("w=$(xdotool search --sync --onlyvisible --pid %1 | tail -1) "
                                                                    "&& xdotool windowfocus $w key Return").arg(pid)});
            process.waitForFinished(200);
        }
        if (process.state() != QProcess::NotRunning)
            QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestErrors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errors.moc"
