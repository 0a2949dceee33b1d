/*
 * Checks ToolkitPlatformChoice, which sets QT_QPA_PLATFORM from WAYLAND_DISPLAY and DISPLAY when
 * constructed and puts it back on restore(). The rows expect xcb only when a Wayland display and a
 * non-empty X display are both set and the user left the variable unset or empty. Any non-empty
 * value the user set is kept. init and cleanup save and put back all three variables around each
 * row, so rows neither see each other's settings nor change the test process's own environment.
 */
#include "platform/desktop/DesktopSession.h"

#include <QtTest>

// The toolkit platform the program asks for, from the session's variables:
// through X wherever an X display is there, the user's own choice kept, and
// the variable as it was for the programs the player starts.
class TestSession : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
            // Whether a variable is set is stored apart from its value, since qgetenv returns the
            // same empty result for unset and empty variables.
            saved_.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qunsetenv(name);
        }
    }
    void cleanup()
    {
        for (const Saved &variable : std::as_const(saved_)) {
            if (variable.set)
                qputenv(variable.name, variable.value);
            else
                qunsetenv(variable.name);
        }
        saved_.clear();
    }

    void platformChosen_data()
    {
        // A null value leaves the variable unset; "(unset)" is the toolkit's
        // own choice.
        QTest::addColumn<QByteArray>("qpaPlatform");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("platform");
        // A null array means unset, while QByteArray("") sets the variable to an empty string;
        // set() tells the two apart with isNull.
        const QByteArray none;
        const QByteArray own("(unset)");
        QTest::newRow("X11 session") << none << none << QByteArray(":0") << own;
        QTest::newRow("Wayland session with Xwayland") << none << QByteArray("wayland-0") << QByteArray(":0")
                                                       << QByteArray("xcb");
        QTest::newRow("Wayland session without X") << none << QByteArray("wayland-0") << none << own;
        QTest::newRow("Wayland session, X display set empty") << none << QByteArray("wayland-0") << QByteArray("")
                                                              << own;
        QTest::newRow("the user's wayland on a session with Xwayland")
            << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland");
        QTest::newRow("the user's wayland-egl") << QByteArray("wayland-egl") << QByteArray("wayland-0")
                                                << QByteArray(":0") << QByteArray("wayland-egl");
        QTest::newRow("the user's xcb on an X11 session") << QByteArray("xcb") << none << QByteArray(":0")
                                                          << QByteArray("xcb");
        QTest::newRow("the user's offscreen") << QByteArray("offscreen") << none << none << QByteArray("offscreen");
        // An empty value counts as no choice of the user's, so xcb is chosen as with the variable
        // unset.
        QTest::newRow("set empty, Wayland session with Xwayland")
            << QByteArray("") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb");
        QTest::newRow("no display at all") << none << none << none << own;
    }
    void platformChosen()
    {
        QFETCH(QByteArray, qpaPlatform);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, platform);
        set("QT_QPA_PLATFORM", qpaPlatform);
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("DISPLAY", display);

        ToolkitPlatformChoice choice;
        QCOMPARE(current(), platform);
        choice.restore();
        // restore must bring back the exact prior state: unset for null rows and an empty string
        // for the empty row, not an unset variable.
        QCOMPARE(current(), qpaPlatform.isNull() ? QByteArray("(unset)") : qpaPlatform);
    }

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };

    static void set(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // QT_QPA_PLATFORM as the toolkit would read it; empty counts as unset
    // there, and is told apart here.
    static QByteArray current()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            return QByteArrayLiteral("(unset)");
        return qgetenv("QT_QPA_PLATFORM");
    }

    QList<Saved> saved_;
};

// The core application this starts reads no platform variable, so only ToolkitPlatformChoice
// reacts to the values the rows set.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
