#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWindow;

// What the player asks of the X window system beyond the toolkit.
namespace WindowSystem {

// True when a window manager runs on the display: it frames the windows and
// carries out full screen and the maximised state. Without one the window
// itself must take the screen's geometry.
bool windowManagerRunning();

// The window's outer rectangle on the screen, frame included, as the X
// server has it now: the window manager's frame around it, or the window
// itself where nobody frames it. Empty for a window not on the screen.
QRect frameGeometry(const QWindow *window);

// True where no window manager runs or the one that runs states the reach
// of the frames it draws (_NET_FRAME_EXTENTS); false for a manager that puts
// windows into frames of its own without saying so (a tiling manager).
bool statesFrames();

// The outer corner of the window's frame on the screen, in the terms every
// window manager agrees on: the window's own position less the left and top
// reach of the frame the manager states it draws (_NET_FRAME_EXTENTS), or
// the window's position itself where nobody put it into a frame. Placed
// there with north-west gravity, the frame comes back to it. None for a
// window that is not on the screen (a hidden window's stated reach may be
// stale), and none where a manager frames the window without stating the
// reach: its frame window's geometry may hold invisible borders, an X border
// or a whole tile.
std::optional<QPoint> frameCorner(const QWindow *window);

// How far the frame reaches beyond the window on each side, as the X server
// has it now; none where nobody frames the window.
QMargins frameMargins(const QWindow *window);

// True when the window manager's record of the window's states
// (_NET_WM_STATE) holds full screen.
bool holdsFullScreen(const QWindow *window);

// True when the manager's record holds the window maximised both ways.
bool holdsMaximised(const QWindow *window);

// Asks the window manager, as the desktop conventions say, to add or remove
// full screen and the maximised state of a mapped window.
void askStates(const QWindow *window, bool fullScreen, bool maximised);

// What an event of the X server tells about a window of the player.
enum class Notice {
    Other,
    Geometry,   // its geometry has changed, or the manager answered a request for one
    States,     // the manager's record of its states has changed
};
// `event` is an event of the X connection as the toolkit hands it on
// ("xcb_generic_event_t").
Notice noticeOf(const void *event, const QWindow *window);

// True when a compositing manager draws the screen (it owns the selection
// _NET_WM_CM_S0 of the first screen).
bool compositing();

// Hands a mapped window back to the window manager and maps it again, so
// that the manager takes it in anew, with the frame it now asks for, where
// it is.
void manageAnew(QWindow *window);

// Asks the window manager for a frame with a title and a border but no
// title-bar buttons and no resizing: moving is all the frame offers. Some
// managers draw buttons on every titled window all the same (openbox its
// minimise and close buttons, xfwm4 its shade button).
void setTitleOnlyFrame(QWindow *window);

} // namespace WindowSystem
