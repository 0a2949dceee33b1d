#include "platform/desktop/KeyRouting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <memory>

namespace {

// Qt keys and the virtual key codes that stand for them. Letters and digits
// keep their own codes ('A' 0x41 .. 'Z' 0x5A, '0' 0x30 .. '9' 0x39), as do
// F1 to F24 (0x70 .. 0x87); a key found nowhere has the code 0.
struct KeyCode {
    int qtKey;
    quint16 code;
};

constexpr KeyCode keyCodes[] = {
    {Qt::Key_Backspace, vk::Back},   {Qt::Key_Tab, vk::Tab},          {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Return, vk::Return},    {Qt::Key_Enter, vk::Return},     {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},         {Qt::Key_Alt, 0x12},             {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},        {Qt::Key_Escape, vk::Escape},    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, 0x21},          {Qt::Key_PageDown, 0x22},        {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},            {Qt::Key_Left, vk::Left},        {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},      {Qt::Key_Down, vk::Down},        {Qt::Key_Select, 0x29},
    {Qt::Key_Print, 0x2C},           {Qt::Key_Insert, 0x2D},          {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Help, 0x2F},            {Qt::Key_Meta, 0x5B},            {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},         {Qt::Key_ScrollLock, 0x91},      {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},           {Qt::Key_Plus, 0xBB},            {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},           {Qt::Key_Period, 0xBE},          {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},       {Qt::Key_BracketLeft, 0xDB},     {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD},    {Qt::Key_Apostrophe, 0xDE},
};

quint16 codeOfQtKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return quint16(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint16(vk::F1 + (qtKey - Qt::Key_F1));
    for (const KeyCode &k : keyCodes)
        if (k.qtKey == qtKey)
            return k.code;
    return 0;
}

int qtKeyOfCode(quint16 code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    if (code >= vk::F1 && code < vk::F1 + 24)
        return Qt::Key_F1 + (code - vk::F1);
    for (const KeyCode &k : keyCodes)
        if (k.code == code)
            return k.qtKey;
    return Qt::Key_unknown;
}

constexpr Qt::KeyboardModifiers heldModifierKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The keys with which Qt presses a focused push button itself; the routing
// gives a push button none of them, so that no key clicks it twice.
bool isButtonKey(int qtKey)
{
    return qtKey == Qt::Key_Space || qtKey == Qt::Key_Select || qtKey == Qt::Key_Return
        || qtKey == Qt::Key_Enter;
}

// Holds a control's own key handler; it is a child of the control, so it
// goes when the control goes.
class KeyDownSlot : public QObject {
    Q_OBJECT
public:
    explicit KeyDownSlot(QObject *parent) : QObject(parent) {}
    KeyHandler handler;
};

KeyDownSlot *slotOf(QObject *control)
{
    return control->findChild<KeyDownSlot *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

KeyStroke keyStrokeOf(const QKeyEvent *event)
{
    const QString text = event->text();
    const bool commandHeld = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!commandHeld && !text.isEmpty() && QChar::isPrint(text.toUcs4().constFirst()))
        return {0, text.at(0)};
    return {codeOfQtKey(event->key()), QChar()};
}

KeyRouting::KeyRouting(QWidget *window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

KeyRouting *KeyRouting::install(QWidget *window, KeyHandler formKeyDown)
{
    auto *routing = window->findChild<KeyRouting *>(QString(), Qt::FindDirectChildrenOnly);
    if (!routing)
        routing = new KeyRouting(window);
    routing->formKeyDown_ = std::move(formKeyDown);
    return routing;
}

void KeyRouting::setKeyDown(QWidget *control, KeyHandler handler)
{
    KeyDownSlot *slot = slotOf(control);
    if (!handler) {
        delete slot;
        return;
    }
    if (!slot)
        slot = new KeyDownSlot(control);
    slot->handler = std::move(handler);
}

bool KeyRouting::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || event == passing_
        || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!window_ || widget->window() != window_)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyRelease)
        return qobject_cast<QPushButton *>(widget) && isButtonKey(keyEvent->key());

    route(widget, keyEvent);
    // No further delivery: the press has been through the whole routing.
    event->accept();
    return true;
}

void KeyRouting::route(QWidget *control, QKeyEvent *event)
{
    const KeyStroke original = keyStrokeOf(event);
    quint16 key = original.Key;
    QChar keyChar = original.KeyChar;
    const Qt::KeyboardModifiers shift = event->modifiers();
    // A handler may close and delete the window, and this routing with it.
    QPointer<KeyRouting> self = this;
    QPointer<QWidget> focused = control;

    // The control's own handler: the focused widget's, or that of the nearest
    // enclosing widget that has one (an editor inside a composite control).
    for (QWidget *w = control; w && w != window_; w = w->parentWidget()) {
        if (KeyDownSlot *slot = slotOf(w)) {
            KeyHandler handler = slot->handler;
            handler(key, keyChar, shift);
            break;
        }
    }
    if (!self)
        return;

    if (focused && (key != 0 || !keyChar.isNull())) {
        auto *button = qobject_cast<QPushButton *>(focused.data());
        if (button && !(shift & heldModifierKeys) && (key == vk::Return || keyChar == QLatin1Char(' '))) {
            key = 0;
            keyChar = QChar();
            button->click();
        } else if (handleOwnKey(focused, event, {key, keyChar})) {
            key = 0;
            keyChar = QChar();
        }
    }
    if (!self || !window_ || (key == 0 && keyChar.isNull()) || !formKeyDown_)
        return;
    KeyHandler formKeyDown = formKeyDown_;
    formKeyDown(key, keyChar, shift);
}

// Hands the press to the control's own Qt key handling (which passes a key
// it ignores on to the enclosing widgets, as Qt does). A press whose Key or
// KeyChar a handler changed is handed on as the key it now stands for.
// Returns whether the key was taken.
bool KeyRouting::handleOwnKey(QWidget *control, QKeyEvent *event, const KeyStroke &changed)
{
    const KeyStroke original = keyStrokeOf(event);
    std::unique_ptr<QKeyEvent> rewritten;
    QKeyEvent *press = event;
    if (changed.Key != original.Key || changed.KeyChar != original.KeyChar) {
        const int qtKey = changed.Key != 0 ? qtKeyOfCode(changed.Key) : int(changed.KeyChar.toUpper().unicode());
        const QString text = changed.KeyChar.isNull() ? QString() : QString(changed.KeyChar);
        rewritten = std::make_unique<QKeyEvent>(QEvent::KeyPress, qtKey, event->modifiers(), text);
        press = rewritten.get();
    }
    if (qobject_cast<QPushButton *>(control) && isButtonKey(press->key()))
        return false;

    QKeyEvent *outer = passing_;
    passing_ = press;
    press->accept();
    QPointer<KeyRouting> self = this;
    // Straight to notify, as the window system delivers it: sendEvent would
    // mark the press as synthesized and run the shortcut check a second time.
    qApp->notify(control, press);
    if (self)
        passing_ = outer;
    return press->isAccepted();
}

#include "KeyRouting.moc"
