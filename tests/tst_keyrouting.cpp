/*
 * Drives key presses through one real, shown window that holds a TButton, a QLineEdit and a
 * TTrackBar, and checks how KeyRouting passes each press along. A press goes first to the focused
 * control's handler, then perhaps to the button's click or the edit's typing, then to the window's
 * handler. Every handler is a recorder that appends one "who key char" line to log. Each row then
 * compares that log, the click count and the edit text with its expected columns. init resets this
 * shared state before every row, and focus activates the window and places the focus before each
 * press.
 */
#include "platform/desktop/KeyRouting.h"
#include "platform/widgets/TButton.h"
#include "platform/widgets/TTrackBar.h"

#include <QtTest>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace {
// One handler call as "who key char", e.g. "edit 1b -" or "window 0 ' '".
QString call(const QString &who, quint16 key, QChar keyChar = QChar())
{
    // A null keyChar, which is how a key code without a typed character is passed, prints as "-".
    // Any other character is printed quoted.
    const QString ch = keyChar.isNull() ? QStringLiteral("-") : QStringLiteral("'%1'").arg(keyChar);
    // The key is printed in lower-case hex with no prefix or padding. So call("button", 0x0D)
    // gives "button d -" and call("edit", 0, 'x') gives "edit 0 'x'". Expected rows are built with
    // this same function, so their format always matches what the recorders log.
    return QStringLiteral("%1 %2 %3").arg(who).arg(key, 0, 16).arg(ch);
}

// recorder drops these four codes so that the log holds only the key the row presses.
bool isModifierKey(quint16 key)
{
    return key == 0x10 || key == 0x11 || key == 0x12 || key == 0x5B;
}
}

// Key presses through a real window: the focused control's handler, the
// button's click, the control's own handling and the window's handler.
class TestKeyRouting : public QObject {
    Q_OBJECT
private:
    // Created once in initTestCase and shared by every row of every test. Through its layout it is
    // the parent of the three controls, so deleting it in cleanupTestCase deletes them as well.
    QWidget *window = nullptr;
    TButton *button = nullptr;
    QLineEdit *edit = nullptr;
    TTrackBar *bar = nullptr;
    // Every recorder appends here in call order. init clears it, so a row's expected list must
    // name every handler call, and in order.
    QStringList log;
    // Counted by the button's clicked connection. init resets it to 0 before each row.
    int clicks = 0;
    // Set by a row: the focused control's handler writes these.
    std::optional<std::pair<quint16, QChar>> rewrite;

    // Builds a handler that logs each call under who. Only control handlers, made with isControl
    // true, apply rewrite; they write through the key and keyChar references so the router carries
    // the new values on. The window handler never changes them, so the window's log line shows
    // what the control's handler left.
    KeyHandler recorder(const QString &who, bool isControl)
    {
        return [this, who, isControl](quint16 &key, QChar &keyChar, Qt::KeyboardModifiers) {
            if (isModifierKey(key))
                return;   // QTest presses Ctrl and Shift themselves
            log << call(who, key, keyChar);
            // The rewrite comes after logging, so the control's line records the key as it arrived
            // and not as rewritten.
            if (isControl && rewrite) {
                key = rewrite->first;
                keyChar = rewrite->second;
            }
        };
    }

    // Maps a row's focused column to a control. Any other name, such as "none", gives nullptr, and
    // focus turns that into no focus widget at all.
    QWidget *focusTarget(const QString &name)
    {
        if (name == "button")
            return button;
        if (name == "edit")
            return edit;
        if (name == "bar")
            return bar;
        return nullptr;
    }

    // Activation is retried for up to 15 seconds, because another window may have taken it since
    // the last row. Focus then goes to the target, or is cleared when the target is null.
    // QTRY_COMPARE waits until focusWidget matches, so the press lands where the row expects.
    void focus(const QString &name)
    {
        // The comma expression calls activateWindow again on every retry and then tests
        // isActiveWindow.
        QTRY_VERIFY_WITH_TIMEOUT((window->activateWindow(), window->isActiveWindow()), 15000);
        QWidget *target = focusTarget(name);
        if (target) {
            target->setFocus();
        } else if (QApplication::focusWidget()) {
            QApplication::focusWidget()->clearFocus();
        }
        QTRY_COMPARE(QApplication::focusWidget(), target);
    }

    // Shared by routing_data and changedByControlHandler_data, so pressAndCheck can fetch the same
    // six columns in both. changedByControlHandler_data appends two more.
    static void addColumns()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("clicksAfter");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("editText");
    }

    // Runs one row: it sets the focus, sends one press of key with modifiers, then compares the
    // whole log, the click count and the edit text. Comparing the whole log checks order as well
    // as absence, so a handler that must not run must add no line.
    void pressAndCheck()
    {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, clicksAfter);
        QFETCH(QStringList, calls);
        QFETCH(QString, editText);

        focus(focused);
        // Through the window system, as a real press arrives: to the focused
        // widget, or to the window when nothing has the focus.
        QTest::keyClick(window->windowHandle(), Qt::Key(key), modifiers);
        QCOMPARE(log, calls);
        QCOMPARE(clicks, clicksAfter);
        QCOMPARE(edit->text(), editText);
    }

private slots:
    // Builds the shared window once for all tests. The controls are stacked in a layout and a
    // handler is attached to each of them.
    void initTestCase()
    {
        window = new QWidget;
        auto *layout = new QVBoxLayout(window);
        button = new TButton;
        edit = new QLineEdit;
        bar = new TTrackBar;
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(bar);
        // Qt's own push button would click on Enter as well with this set.
        button->setAutoDefault(true);
        // Counts clicks only, so pressAndCheck can tell a clicking key from one that merely passes
        // through.
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        // The window's handler comes through install, the controls' handlers through setKeyDown.
        // The isControl flag passed to recorder lets only the controls apply rewrite.
        KeyRouting::install(window, recorder("window", false));
        KeyRouting::setKeyDown(button, recorder("button", true));
        KeyRouting::setKeyDown(edit, recorder("edit", true));
        KeyRouting::setKeyDown(bar, recorder("bar", true));
        window->show();
        // Exposure is awaited before activation, since an unexposed window cannot become active.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Other tests' windows on the same display may take the focus in
        // between: the window asks again until it has it, here and before
        // each row.
        QTRY_VERIFY_WITH_TIMEOUT((window->activateWindow(), window->isActiveWindow()), 15000);
    }

    // Deleting the window also deletes its child controls.
    void cleanupTestCase() { delete window; }

    // Runs before every row of every test function. Log, clicks and rewrite start empty, and the
    // edit goes back to "abc", so each editText column counts from that text; a typed x, for
    // example, gives "abcx".
    void init()
    {
        log.clear();
        clicks = 0;
        rewrite.reset();
        edit->setText("abc");
    }

    // Checks keyStrokeOf on its own, with no window involved. Key 0 with a character means a typed
    // character, and a non-zero key with a null character means a key code. For example, Ctrl+A
    // with text "\x01" expects key 0x41 and no character, while a plain A expects key 0 and 'a'.
    void keyStrokes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("expectedKey");
        QTest::addColumn<QChar>("expectedChar");

        // A default-constructed flags value holds no modifiers.
        const Qt::KeyboardModifiers none;
        QTest::newRow("F9") << int(Qt::Key_F9) << "" << none << 0x78 << QChar();
        QTest::newRow("F10") << int(Qt::Key_F10) << "" << none << 0x79 << QChar();
        QTest::newRow("Ctrl+Shift+F12") << int(Qt::Key_F12) << "" << (Qt::ControlModifier | Qt::ShiftModifier)
                                        << 0x7B << QChar();
        QTest::newRow("Esc with its control text") << int(Qt::Key_Escape) << "\x1b" << none << 0x1B << QChar();
        QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << none << 0x0D << QChar();
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                      << 0x0D << QChar();
        QTest::newRow("plain Space types") << int(Qt::Key_Space) << " " << none << 0 << QChar(' ');
        QTest::newRow("Shift+Space types") << int(Qt::Key_Space) << " " << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                           << 0 << QChar(' ');
        // Ctrl+Space gives key 0x20 and no character whether the text is " " or a NUL. Plain Space
        // with text " " types ' ', and Space with no text also gives 0x20.
        QTest::newRow("Ctrl+Space with text") << int(Qt::Key_Space) << " "
                                              << Qt::KeyboardModifiers(Qt::ControlModifier) << 0x20 << QChar();
        QTest::newRow("Ctrl+Space as NUL") << int(Qt::Key_Space) << QString(QChar(0))
                                           << Qt::KeyboardModifiers(Qt::ControlModifier) << 0x20 << QChar();
        QTest::newRow("Space without text") << int(Qt::Key_Space) << "" << none << 0x20 << QChar();
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << none << 0 << QChar('a');
        QTest::newRow("Shift+letter") << int(Qt::Key_A) << "A" << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0
                                      << QChar('A');
        QTest::newRow("Ctrl+letter") << int(Qt::Key_A) << "\x01" << Qt::KeyboardModifiers(Qt::ControlModifier)
                                     << 0x41 << QChar();
        // Alt with a typed "a" still yields the key code 0x41 rather than the character.
        QTest::newRow("Alt+letter") << int(Qt::Key_A) << "a" << Qt::KeyboardModifiers(Qt::AltModifier) << 0x41
                                    << QChar();
        QTest::newRow("Cyrillic letter") << int(0x0436) << QString(QChar(0x0436)) << none << 0 << QChar(0x0436);
        QTest::newRow("keypad digit") << int(Qt::Key_5) << "5" << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0
                                      << QChar('5');
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << none << 0x08 << QChar();
        QTest::newRow("Left arrow") << int(Qt::Key_Left) << "" << none << 0x25 << QChar();
        // The only row that expects both key 0 and a null character.
        QTest::newRow("unknown key") << int(Qt::Key_unknown) << "" << none << 0 << QChar();
    }

    void keyStrokes()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, expectedKey);
        QFETCH(QChar, expectedChar);

        // The text argument is the text the event carries, which the expected values depend on as
        // much as on the key.
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        const KeyStroke stroke = keyStrokeOf(&event);
        QCOMPARE(int(stroke.Key), expectedKey);
        QCOMPARE(stroke.KeyChar, expectedChar);
    }

    // Columns: focused control, Qt key, modifiers, expected clicks, expected log lines in order,
    // expected edit text. One line means the press stopped at the control; two lines mean it went
    // on to the window.
    void routing_data()
    {
        addColumns();
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
        const QChar sp(' ');

        QTest::newRow("button: plain Space clicks once, goes no further")
            << "button" << int(Qt::Key_Space) << none << 1 << QStringList{call("button", 0, sp)} << "abc";
        // Ctrl turns Space into the key 0x20: the button does not click and the window sees the
        // press.
        QTest::newRow("button: Ctrl+Space passes as key 0x20")
            << "button" << int(Qt::Key_Space) << ctrl << 0
            << QStringList{call("button", 0x20), call("window", 0x20)} << "abc";
        QTest::newRow("button: Shift+Space passes as the typed ' '")
            << "button" << int(Qt::Key_Space) << shift << 0
            << QStringList{call("button", 0, sp), call("window", 0, sp)} << "abc";
        QTest::newRow("button: Enter clicks once")
            << "button" << int(Qt::Key_Return) << none << 1 << QStringList{call("button", 0x0D)} << "abc";
        QTest::newRow("button: keypad Enter clicks once")
            << "button" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1
            << QStringList{call("button", 0x0D)} << "abc";
        QTest::newRow("button: Ctrl+Enter passes")
            << "button" << int(Qt::Key_Return) << ctrl << 0
            << QStringList{call("button", 0x0D), call("window", 0x0D)} << "abc";
        QTest::newRow("button: a letter passes as typed")
            << "button" << int(Qt::Key_A) << none << 0
            << QStringList{call("button", 0, 'a'), call("window", 0, 'a')} << "abc";
        // Keys that pass from the button to the window unchanged, each with the code both handlers
        // see.
        const struct {
            const char *name;
            Qt::Key key;
            quint16 code;
        } functionKeys[] = {{"F9", Qt::Key_F9, 0x78},
                            {"F10", Qt::Key_F10, 0x79},
                            {"F12", Qt::Key_F12, 0x7B},
                            {"Esc", Qt::Key_Escape, 0x1B}};
        // The four keys, each pressed plain, with Ctrl and with Shift, give 12 rows. All 12 expect
        // no click and both handlers called with the same code.
        for (const auto &k : functionKeys) {
            const std::pair<const char *, Qt::KeyboardModifiers> held[] = {{"", none}, {"Ctrl+", ctrl}, {"Shift+", shift}};
            for (const auto &[modName, mods] : held) {
                // addRow formats the row name, for example "button: Ctrl+F9 passes".
                QTest::addRow("button: %s%s passes", modName, k.name)
                    << "button" << int(k.key) << mods << 0
                    << QStringList{call("button", k.code), call("window", k.code)} << "abc";
            }
        }

        QTest::newRow("edit: Esc runs the edit's handler, then the window's")
            << "edit" << int(Qt::Key_Escape) << none << 0 << QStringList{call("edit", 0x1B), call("window", 0x1B)}
            << "abc";
        QTest::newRow("edit: Shift+F10 passes")
            << "edit" << int(Qt::Key_F10) << shift << 0 << QStringList{call("edit", 0x79), call("window", 0x79)}
            << "abc";
        QTest::newRow("edit: Ctrl+F12 passes")
            << "edit" << int(Qt::Key_F12) << ctrl << 0 << QStringList{call("edit", 0x7B), call("window", 0x7B)}
            << "abc";
        QTest::newRow("edit: Enter passes")
            << "edit" << int(Qt::Key_Return) << none << 0 << QStringList{call("edit", 0x0D), call("window", 0x0D)}
            << "abc";
        // A typed letter stops at the edit: only its handler runs, and the text grows from "abc"
        // to "abcx".
        QTest::newRow("edit: a typed letter is the edit's")
            << "edit" << int(Qt::Key_X) << none << 0 << QStringList{call("edit", 0, 'x')} << "abcx";
        QTest::newRow("edit: a typed Space is the edit's")
            << "edit" << int(Qt::Key_Space) << none << 0 << QStringList{call("edit", 0, sp)} << "abc ";

        // Unlike on the button, Space on the track bar causes no click and goes on to the window.
        QTest::newRow("bar: plain Space runs its handler, then the window's")
            << "bar" << int(Qt::Key_Space) << none << 0 << QStringList{call("bar", 0, sp), call("window", 0, sp)}
            << "abc";
        QTest::newRow("bar: Ctrl+Space runs both with key 0x20")
            << "bar" << int(Qt::Key_Space) << ctrl << 0 << QStringList{call("bar", 0x20), call("window", 0x20)}
            << "abc";
        QTest::newRow("bar: Enter reaches the window")
            << "bar" << int(Qt::Key_Return) << none << 0 << QStringList{call("bar", 0x0D), call("window", 0x0D)}
            << "abc";

        // Focus on "none" leaves no focus widget, so the window's handler is the only one called.
        QTest::newRow("nothing focused: Space reaches the window as typed")
            << "none" << int(Qt::Key_Space) << none << 0 << QStringList{call("window", 0, sp)} << "abc";
        QTest::newRow("nothing focused: Ctrl+Space as key 0x20")
            << "none" << int(Qt::Key_Space) << ctrl << 0 << QStringList{call("window", 0x20)} << "abc";
        QTest::newRow("nothing focused: Shift+F10")
            << "none" << int(Qt::Key_F10) << shift << 0 << QStringList{call("window", 0x79)} << "abc";
        QTest::newRow("nothing focused: Esc")
            << "none" << int(Qt::Key_Escape) << none << 0 << QStringList{call("window", 0x1B)} << "abc";
    }

    void routing() { pressAndCheck(); }

    // newKey and newChar are what the control's handler writes back into the press. Key 0 with a
    // null character clears it, and then nothing after the handler runs: no typing, no click, no
    // window call.
    void changedByControlHandler_data()
    {
        addColumns();
        QTest::addColumn<int>("newKey");
        QTest::addColumn<QChar>("newChar");
        const Qt::KeyboardModifiers none;

        QTest::newRow("edit handler clears a letter: not typed, window not called")
            << "edit" << int(Qt::Key_X) << none << 0 << QStringList{call("edit", 0, 'x')} << "abc" << 0 << QChar();
        QTest::newRow("edit handler turns x into y: y is typed")
            << "edit" << int(Qt::Key_X) << none << 0 << QStringList{call("edit", 0, 'x')} << "abcy" << 0
            << QChar('y');
        // The window logs 78, not 1b, so it receives the key as the edit's handler rewrote it.
        QTest::newRow("edit handler turns Esc into F9: the window sees F9")
            << "edit" << int(Qt::Key_Escape) << none << 0 << QStringList{call("edit", 0x1B), call("window", 0x78)}
            << "abc" << 0x78 << QChar();
        QTest::newRow("button handler clears Space: no click")
            << "button" << int(Qt::Key_Space) << none << 0 << QStringList{call("button", 0, ' ')} << "abc" << 0
            << QChar();
        // F9 rewritten to 0x0D on the button clicks once, as a real Enter press does.
        QTest::newRow("button handler turns F9 into Enter: a click")
            << "button" << int(Qt::Key_F9) << none << 1 << QStringList{call("button", 0x78)} << "abc" << 0x0D
            << QChar();
        QTest::newRow("bar handler clears F9: window not called")
            << "bar" << int(Qt::Key_F9) << none << 0 << QStringList{call("bar", 0x78)} << "abc" << 0 << QChar();
    }

    void changedByControlHandler()
    {
        QFETCH(int, newKey);
        QFETCH(QChar, newChar);
        // Set before pressAndCheck so the recorders apply it during the press. init resets it for
        // the next row.
        rewrite = std::pair{quint16(newKey), newChar};
        pressAndCheck();
    }

    // The routing ends with its window; a control's handler ends with the
    // control (a key to a fresh control reaches only the window).
    void lifetimes()
    {
        // Made a child of window so the press through window's handle can reach it.
        auto *other = new QLineEdit(window);
        int calls = 0;
        KeyRouting::setKeyDown(other, [&](quint16 &, QChar &, Qt::KeyboardModifiers) { ++calls; });
        // An empty handler replaces the counting one. F9 with other focused must leave calls at 0
        // and log exactly one window line.
        KeyRouting::setKeyDown(other, {});
        other->show();
        other->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), other);
        QTest::keyClick(window->windowHandle(), Qt::Key_F9);
        QCOMPARE(calls, 0);
        QCOMPARE(log, QStringList{call("window", 0x78)});
        // Deleted before the next part, so it cannot hold the focus or add log lines there.
        delete other;

        // A second window gets its own routing and is deleted at once. The later F9 must still be
        // logged once by the first window.
        auto *second = new QWidget;
        KeyRouting::install(second, [](quint16 &, QChar &, Qt::KeyboardModifiers) {});
        delete second;
        log.clear();
        // other was the focused widget and is gone, so the focus is cleared before pressing.
        focus("none");
        QTest::keyClick(window->windowHandle(), Qt::Key_F9);
        QCOMPARE(log, QStringList{call("window", 0x78)});
    }
};

// Creates the application object and runs every private slot in order, each with its _data rows.
QTEST_MAIN(TestKeyRouting)
#include "tst_keyrouting.moc"
