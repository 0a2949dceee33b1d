#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// Virtual key codes carried in Key. A key that types a character has Key 0
// and the character in KeyChar; every other key has one of these codes
// (the full table is in KeyRouting.cpp) and KeyChar 0.
namespace vk {
enum : quint16 {
    Back = 0x08,
    Tab = 0x09,
    Return = 0x0D,
    Escape = 0x1B,
    Space = 0x20,
    Left = 0x25,
    Up = 0x26,
    Right = 0x27,
    Down = 0x28,
    Delete = 0x2E,
    F1 = 0x70,
    F9 = 0x78,
    F10 = 0x79,
    F12 = 0x7B,
};
}

// A key handler of a window or control. It may change Key and KeyChar; the
// changed values go on to the next handler, and 0 in both stops the key.
using KeyHandler = std::function<void(quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)>;

struct KeyStroke {
    quint16 Key = 0;
    QChar KeyChar;
};

// Key and KeyChar of a key press. A press types a character when its text
// is a printable character and neither Ctrl, Alt nor Meta is held; so a
// plain or Shift+Space is KeyChar ' ', while Ctrl+Space is Key 0x20.
KeyStroke keyStrokeOf(const QKeyEvent *event);

// Routes the key presses of one window. A press goes to the focused control:
//   1. the control's own key handler (setKeyDown) runs: the focused widget's,
//      or that of the nearest enclosing widget below the window that has one;
//   2. a focused push button takes Enter and the typed ' ' with no modifier
//      key held as a click of itself and clears Key and KeyChar; any other
//      control handles the key itself (a line edit types), and a key that it
//      takes counts as used: Key and KeyChar become 0;
//   3. the window's handler runs when Key or KeyChar is still non-zero.
// With nothing focused the window itself is the control of step 2.
class KeyRouting : public QObject {
    Q_OBJECT
public:
    // Starts routing for window (a top-level widget); the routing lives as
    // long as the window. Installing again replaces the window's handler.
    static KeyRouting *install(QWidget *window, KeyHandler formKeyDown);
    // The control's own key handler; an empty handler removes it.
    static void setKeyDown(QWidget *control, KeyHandler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyRouting(QWidget *window);
    void route(QWidget *control, QKeyEvent *event);
    bool handleOwnKey(QWidget *control, QKeyEvent *event, const KeyStroke &changed);

    QPointer<QWidget> window_;
    KeyHandler formKeyDown_;
    QKeyEvent *passing_ = nullptr;   // the press now handed to the control's own handling
};
