#include "platform/widgets/TForm.h"

#include "platform/widgets/TApplication.h"
#include "platform/desktop/WindowSystem.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {
// How long a window manager may take to report the states the window asked
// for; a report that differs before then is one of an earlier request.
constexpr int kManagerReportMs = 2000;

// The states in which the window does not show its normal geometry.
constexpr Qt::WindowStates kFillingStates = Qt::WindowFullScreen | Qt::WindowMaximized;
constexpr Qt::WindowStates kAwayStates = kFillingStates | Qt::WindowMinimized;
} // namespace

TForm::TForm(QWidget *parent) : QWidget(parent, Qt::Window) {}

void TForm::SetTop(int top)
{
    positionSet_ = true;
    moveFrame(QPoint(Left(), top));
}

void TForm::SetLeft(int left)
{
    positionSet_ = true;
    moveFrame(QPoint(left, Top()));
}

// Top and Left name the window's outer corner, frame included, both when
// read and when set. A native window that exists but has no frame yet (the
// show handler runs before the first mapping) asks the window manager to put
// its frame there, with north-west gravity; a plain move would place the
// client area there instead. The widget is moved as well, so that mapping it
// keeps the position.
void TForm::moveFrame(QPoint topLeft)
{
    corner_ = topLeft;
    cornerKnown_ = true;
    move(topLeft);
    if (QWindow *window = windowHandle(); window && window->handle())
        window->setFramePosition(topLeft);
}

void TForm::SetWidth(int width)
{
    if (fillsScreen()) {
        keepNormalGeometry();
        normalGeometry_.setWidth(width);
        return;
    }
    applySize(QSize(width, height()));
    keepOnScreen();
}

void TForm::SetHeight(int height)
{
    if (fillsScreen()) {
        keepNormalGeometry();
        normalGeometry_.setHeight(height);
        return;
    }
    applySize(QSize(width(), height));
    keepOnScreen();
}

// A window of fixed size keeps its size fixed at the new one.
void TForm::applySize(QSize size)
{
    if (borderStyle_ == TFormBorderStyle::Single)
        setFixedSize(size);
    else
        resize(size);
}

// A size set by the program never takes the window, frame included, beyond
// the screen's free area (the screen less the desktop's panels): a window
// taller than that area is made as tall as it allows, and a window that
// reaches past its bottom is moved up.
void TForm::keepOnScreen()
{
    if (!isVisible() || !screen())
        return;
    const QRect area = screen()->availableGeometry();
    // The frame as the manager draws it, around the size just asked for.
    const QMargins margins = WindowSystem::frameMargins(windowHandle());
    const int frameHeight = margins.top() + margins.bottom();
    if (height() + frameHeight > area.height())
        applySize(QSize(width(), area.height() - frameHeight));
    const QRect frame = geometry().marginsAdded(margins);
    int top = frame.top();
    if (frame.bottom() > area.bottom())
        top = area.bottom() + 1 - frame.height();
    top = qMax(top, area.top());
    if (top != frame.top())
        moveFrame(QPoint(frame.left(), top));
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
    switch (borderStyle_) {
    case TFormBorderStyle::None:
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
    QWindow *window = windowHandle();
    if (window && window->handle()) {
        framePending_ = true;
        // A leave asked for in the same handler is sent first.
        if (!statesPending_)
            realiseFrame();
        return;
    }
    const Qt::WindowFlags flags = wantedFlags();
    if (flags != windowFlags())
        setWindowFlags(flags);
}

Qt::WindowFlags TForm::wantedFlags() const
{
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == TFormBorderStyle::None)
        flags |= Qt::FramelessWindowHint;
    if (titleOnlyFrame())
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    return flags;
}

// A window manager that changes the frame of a window it holds full screen
// may go on showing the full-screen picture of the window after the leave,
// over the window and dead to the mouse; the frame changes afterwards.
bool TForm::frameWaits() const
{
    if (!isVisible() || !WindowSystem::windowManagerRunning())
        return false;
    if (fullScreen_)
        return true;
    return !leaveDue_.hasExpired() && WindowSystem::holdsFullScreen(windowHandle());
}

void TForm::realiseFrame()
{
    if (!framePending_ || frameWaits())
        return;
    framePending_ = false;
    const Qt::WindowFlags flags = wantedFlags();
    QWindow *window = windowHandle();
    if (flags == windowFlags() || !window)
        return;
    // A window on the screen keeps its native window, and with it its place:
    // a new native window would be placed by the manager.
    const bool reframing = (windowFlags() ^ flags).testFlag(Qt::FramelessWindowHint);
    overrideWindowFlags(flags);
    window->setFlags(flags);
    if (titleOnlyFrame())
        WindowSystem::setTitleOnlyFrame(window);
    // A compositing manager may go on drawing the window in the place and
    // size of its old frame, stretched or shrunk, and dead where it is not
    // the window; taken in anew, the window is drawn as it is.
    if (reframing && isVisible() && WindowSystem::windowManagerRunning() && WindowSystem::compositing())
        WindowSystem::manageAnew(window);
}

// A window with a border but no title-bar buttons.
bool TForm::titleOnlyFrame() const
{
    return noBorderIcons_ && borderStyle_ != TFormBorderStyle::None;
}

void TForm::SetFullScreen(bool on)
{
    changeStates(on, windowState_);
}

void TForm::SetWindowState(TWindowState state)
{
    changeStates(fullScreen_, state);
}

void TForm::changeStates(bool fullScreen, TWindowState state)
{
    const bool filled = fillsScreen();
    fullScreen_ = fullScreen;
    windowState_ = state;
    if (!filled && fillsScreen())
        keepNormalGeometry();
    requestStates();
}

bool TForm::fillsScreen() const
{
    return fullScreen_ || windowState_ != TWindowState::wsNormal;
}

// The geometry that leaving full screen and the maximised state gives back:
// the window's own while it is still normal on the screen.
void TForm::keepNormalGeometry()
{
    if (normalGeometry_.isValid())
        return;
    const bool normalNow = !(windowState() & kAwayStates);
    normalGeometry_ = normalNow || !normalGeometry().isValid() ? geometry() : normalGeometry();
}

// Full screen alone when full screen: a window manager asked for both keeps
// the maximised state beneath full screen and shows it on the way out.
Qt::WindowStates TForm::wantedStates() const
{
    if (fullScreen_)
        return Qt::WindowFullScreen;
    if (windowState_ == TWindowState::wsMaximized)
        return Qt::WindowMaximized;
    if (windowState_ == TWindowState::wsMinimized)
        return Qt::WindowMinimized;
    return Qt::WindowNoState;
}

void TForm::requestStates()
{
    if (statesPending_)
        return;
    statesPending_ = true;
    QMetaObject::invokeMethod(this, &TForm::applyStates, Qt::QueuedConnection);
}

void TForm::applyStates()
{
    statesPending_ = false;
    const Qt::WindowStates wanted = wantedStates();
    const bool wasFilling = windowState() & kFillingStates;
    const bool manager = isVisible() && WindowSystem::windowManagerRunning();
    if (wanted != windowState()) {
        settingStates_ = true;
        setWindowState(wanted);
        settingStates_ = false;
        if (manager)
            reportDue_.setRemainingTime(kManagerReportMs);
    }
    if (manager) {
        // The toolkit asks only for a change from the state it last heard
        // of: a report of the manager that came before an earlier request
        // was carried out leaves it believing in a state the manager no
        // longer records. What the manager records is what counts.
        const bool fullScreen = wanted & Qt::WindowFullScreen;
        const bool maximised = wanted & Qt::WindowMaximized;
        QWindow *window = windowHandle();
        if (WindowSystem::holdsFullScreen(window) != fullScreen || WindowSystem::holdsMaximised(window) != maximised) {
            WindowSystem::askStates(window, fullScreen, maximised);
            reportDue_.setRemainingTime(kManagerReportMs);
        }
    }
    if (manager && !(wanted & Qt::WindowFullScreen) && framePending_) {
        // The manager confirms the leave by its record of the states; a
        // manager that never does gets the time it has for reports.
        leaveDue_.setRemainingTime(kManagerReportMs);
        QTimer::singleShot(kManagerReportMs + 100, this, &TForm::realiseFrame);
    }
    realiseFrame();
    if (!isVisible())
        return;
    if (wanted & Qt::WindowFullScreen) {
        if (!manager)
            fill(screen()->geometry());
    } else if (wanted & Qt::WindowMaximized) {
        if (!manager)
            fill(screen()->availableGeometry());
    } else if (!(wanted & Qt::WindowMinimized) && normalGeometry_.isValid()) {
        const QRect normal = normalGeometry_;
        restoreNormalGeometry();
        // The manager gives the window its own idea of the normal geometry
        // when it has left its state; the window's is set again then.
        if (manager && wasFilling) {
            managerRestore_ = normal;
            restoreDue_.setRemainingTime(kManagerReportMs);
        }
    }
}

// Without a window manager nobody resizes the window for its state. The
// native window is resized directly: a widget resize would drop the state.
void TForm::fill(const QRect &area)
{
    if (QWindow *window = windowHandle())
        window->setGeometry(area);
    followNativeWindow();
}

// The widget's geometry is the one the toolkit last asked for or was told by
// the X server, as its native window has it. The toolkit leaves them apart
// when the window manager answers a request with the geometry it reported
// before (a tiling manager keeps the window in its tile), or when it reads
// the position of an earlier configuration after a later one: the widget then
// lays out and paints at a size and a place that the window does not have.
void TForm::followNativeWindow()
{
    QWindow *window = windowHandle();
    if (!window || !window->handle() || !isVisible())
        return;
    const QRect native = window->geometry();
    if (native == geometry())
        return;
    if (native.size() != size()) {
        QResizeEvent resize(native.size(), size());
        QCoreApplication::sendEvent(window, &resize);
    }
    if (native.topLeft() != pos()) {
        QMoveEvent move(native.topLeft(), pos());
        QCoreApplication::sendEvent(window, &move);
    }
    // Taken over here, a geometry the manager gave reaches the window in no
    // event of the window system of its own.
    reassertNormalGeometry(true);
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType == "xcb_generic_event_t") {
        switch (WindowSystem::noticeOf(message, windowHandle())) {
        case WindowSystem::Notice::Geometry:
            // The toolkit takes the new geometry in after this event.
            QMetaObject::invokeMethod(this, &TForm::followNativeWindow, Qt::QueuedConnection);
            break;
        case WindowSystem::Notice::States:
            QMetaObject::invokeMethod(this, &TForm::realiseFrame, Qt::QueuedConnection);
            break;
        case WindowSystem::Notice::Other:
            break;
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void TForm::restoreNormalGeometry()
{
    const QRect normal = std::exchange(normalGeometry_, QRect());
    if (borderStyle_ == TFormBorderStyle::Single)
        setFixedSize(normal.size());
    setGeometry(normal);
}

// A state changed through the window manager (its buttons, keys or menu):
// the window's own states follow it.
void TForm::takeOverStates(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized) {
        windowState_ = TWindowState::wsMinimized;
        return;
    }
    fullScreen_ = states & Qt::WindowFullScreen;
    if (states & Qt::WindowMaximized)
        windowState_ = TWindowState::wsMaximized;
    else if (!fullScreen_ || windowState_ == TWindowState::wsMinimized)
        windowState_ = TWindowState::wsNormal;
    // The manager has given the normal geometry back itself.
    if (!fillsScreen())
        normalGeometry_ = QRect();
}

int TForm::Top() const
{
    return corner().y();
}

int TForm::Left() const
{
    return corner().x();
}

// The frame's corner as the window manager states it while the window is on
// the screen. A hidden window sits where its frame's corner was, and the
// reach of the frame it had may still be stated: it answers the corner it had
// when it was last on the screen. Where the manager states no frame (a tiling
// manager puts the window into its tile), the corner is the one asked for.
QPoint TForm::corner() const
{
    if (unplacedCentre())
        return centredPosition();
    if (const std::optional<QPoint> known = WindowSystem::frameCorner(windowHandle()))
        return *known;
    return cornerKnown_ ? corner_ : pos();
}

// Keeps the corner the window has on the screen, for when it is hidden.
void TForm::rememberCorner()
{
    if (const std::optional<QPoint> known = WindowSystem::frameCorner(windowHandle())) {
        corner_ = *known;
        cornerKnown_ = true;
    }
}

void TForm::setVisible(bool visible)
{
    if (!visible && isVisible())
        rememberCorner();
    QWidget::setVisible(visible);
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

void TForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && !settingStates_) {
        const Qt::WindowStates states = windowState();
        if (states == wantedStates()) {
            reportDue_ = QDeadlineTimer();
            reassertNormalGeometry(false);
        } else if (!statesPending_ && reportDue_.hasExpired()) {
            // Not a late report of an earlier request: the user changed it.
            managerRestore_ = QRect();
            takeOverStates(states);
        } else if (!statesPending_) {
            // A late report of an earlier request: the toolkit takes it for
            // the window's state and would ask for no change from it, while
            // the manager may go on to carry out the earlier request. The
            // states wanted are asked for again.
            QMetaObject::invokeMethod(this, &TForm::askWantedStatesAgain, Qt::QueuedConnection);
        }
    }
    QWidget::changeEvent(event);
}

void TForm::askWantedStatesAgain()
{
    const Qt::WindowStates wanted = wantedStates();
    if (statesPending_ || windowState() == wanted || !isVisible())
        return;
    settingStates_ = true;
    setWindowState(wanted);
    settingStates_ = false;
}

// Leaving full screen or the maximised state, a window manager puts back the
// geometry it kept, maybe after the window set its own: a geometry the
// manager gives is answered with the window's normal one, until the X window
// has that one (or the time for it is up). A move the user makes later is
// the user's.
void TForm::reassertNormalGeometry(bool reportedByX)
{
    if (!managerRestore_.isValid())
        return;
    // Only a geometry the X server reports tells where the window is; the
    // toolkit's takes a geometry asked for at once.
    if (restoreDue_.hasExpired() || (reportedByX && geometry() == managerRestore_)) {
        managerRestore_ = QRect();
        return;
    }
    if (!(windowState() & kAwayStates))
        setGeometry(managerRestore_);
}

void TForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (event->spontaneous())
        reassertNormalGeometry(true);
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->spontaneous())
        reassertNormalGeometry(true);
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
    if (event->spontaneous())
        return;
    // The native window exists and is not mapped yet: the frame it asks for
    // is the one the window manager gives it.
    if (titleOnlyFrame())
        WindowSystem::setTitleOnlyFrame(windowHandle());
    if (!placed_) {
        // A window whose position was set before its first showing keeps it;
        // otherwise it takes its placement, centred on the desktop.
        if (unplacedCentre()) {
            corner_ = centredPosition();
            cornerKnown_ = true;
            move(corner_);
        }
        placed_ = true;
    } else if (cornerKnown_ && !WindowSystem::statesFrames()) {
        // Shown again, a window sits where its frame's corner was, and the
        // manager frames it there again. A manager that states no frame puts
        // the frame where the window is when it is mapped, but the toolkit
        // moves the window to where it was inside the frame first: the
        // window is put at the corner itself, or it would move a frame's
        // reach at every showing.
        setGeometry(QRect(corner_, size()));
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
