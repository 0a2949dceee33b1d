#include "platform/TForm.h"

#include "platform/TApplication.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <utility>

TForm::TForm(QWidget *parent) : QWidget(parent, Qt::Window) {}

void TForm::SetTop(int top)
{
    positionSet_ = true;
    move(x(), top);
}

void TForm::SetLeft(int left)
{
    positionSet_ = true;
    move(left, y());
}

void TForm::SetWidth(int width)
{
    if (fillsScreen()) {
        geometryToRestore().setWidth(width);
        return;
    }
    if (borderStyle_ == TFormBorderStyle::Single)
        setFixedWidth(width);
    else
        resize(width, height());
}

void TForm::SetHeight(int height)
{
    if (fillsScreen()) {
        geometryToRestore().setHeight(height);
        return;
    }
    if (borderStyle_ == TFormBorderStyle::Single)
        setFixedHeight(height);
    else
        resize(width(), height);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    applyWindowFlags();
}

void TForm::SetNoBorderIcons()
{
    noBorderIcons_ = true;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
    case TFormBorderStyle::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case TFormBorderStyle::Single:
        setFixedSize(size());
        break;
    case TFormBorderStyle::Sizeable:
    case TFormBorderStyle::SizeToolWin:
        // Both are ordinary resizable windows that stay in the task bar.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        break;
    }
    if (noBorderIcons_ && borderStyle_ != TFormBorderStyle::None)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (flags != windowFlags()) {
        // A new frame means a new native window; showing it again is no new
        // showing of the form, so its show handler does not run.
        setWindowFlags(flags);
        if (wasVisible) {
            reshowing_ = true;
            show();
            reshowing_ = false;
        }
        // The new native window starts from the widget's last geometry.
        if (isFullScreen())
            fillScreen();
    }
}

void TForm::SetFullScreen(bool on)
{
    if (on)
        applyWindowStates(windowState() | Qt::WindowFullScreen);
    else
        applyWindowStates(windowState() & ~Qt::WindowFullScreen);
}

// A window manager fills the screen by itself; without one the state is
// only recorded, so the window is given the screen's geometry too. The native
// window is resized directly: a widget resize would drop the state again.
void TForm::fillScreen()
{
    if (QWindow *window = windowHandle())
        window->setGeometry(screen()->geometry());
}

bool TForm::fillsScreen() const
{
    return windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized);
}

// Resizing a window in full screen or maximised would drop the state on the
// widget but not on the native window; the size is kept for the way back.
QRect &TForm::geometryToRestore()
{
    if (!normalGeometry_.isValid())
        normalGeometry_ = normalGeometry().isValid() ? normalGeometry() : geometry();
    return normalGeometry_;
}

void TForm::applyWindowStates(Qt::WindowStates states)
{
    const Qt::WindowStates old = windowState();
    if (states == old)
        return;
    if (!(old & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)))
        normalGeometry_ = geometry();
    settingStates_ = true;
    setWindowState(states);
    settingStates_ = false;

    if (states & Qt::WindowFullScreen) {
        fillScreen();
    } else if (!(states & (Qt::WindowMaximized | Qt::WindowMinimized)) && normalGeometry_.isValid()) {
        const QRect normal = std::exchange(normalGeometry_, QRect());
        if (borderStyle_ == TFormBorderStyle::Single)
            setFixedSize(normal.size());
        setGeometry(normal);
    }
}

int TForm::Top() const
{
    return unplacedCentre() ? centredPosition().y() : y();
}

int TForm::Left() const
{
    return unplacedCentre() ? centredPosition().x() : x();
}

bool TForm::unplacedCentre() const
{
    return !placed_ && !positionSet_ && position_ == TFormPosition::DesktopCenter;
}

QPoint TForm::centredPosition() const
{
    QRect r = frameGeometry();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        r.moveCenter(screen->availableGeometry().center());
    return r.topLeft();
}

TForm::TWindowState TForm::WindowState() const
{
    if (isMinimized())
        return TWindowState::wsMinimized;
    if (isMaximized())
        return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    Qt::WindowStates s = windowState() & Qt::WindowFullScreen;
    if (state == TWindowState::wsMinimized)
        s |= Qt::WindowMinimized;
    else if (state == TWindowState::wsMaximized)
        s |= Qt::WindowMaximized;
    applyWindowStates(s);
}

void TForm::changeEvent(QEvent *event)
{
    // A state left through the window manager: it has restored the geometry.
    if (event->type() == QEvent::WindowStateChange && !settingStates_ && !fillsScreen())
        normalGeometry_ = QRect();
    QWidget::changeEvent(event);
}

void TForm::Show()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
    activateWindow();
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || reshowing_)
        return;
    if (!placed_) {
        // A window whose position was set before its first showing keeps it;
        // otherwise it takes its placement, centred on the desktop.
        if (unplacedCentre())
            move(centredPosition());
        placed_ = true;
    }
    runHandler([this] { OnShow(); });
}

void TForm::closeEvent(QCloseEvent *event)
{
    runHandler([this] { OnClose(); });
    event->accept();
    emit Closed();
}

void TForm::runHandler(const std::function<void()> &handler)
{
    TApplication::RunHandler(handler);
}
