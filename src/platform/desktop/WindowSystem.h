#pragma once

#include <QMargins>
#include <QRect>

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

// How far the frame reaches beyond the window on each side, as the X server
// has it now; none where nobody frames the window.
QMargins frameMargins(const QWindow *window);

// Asks the window manager for a frame with a title and a border but no
// title-bar buttons and no resizing: moving is all the frame offers. Some
// managers draw buttons on every titled window all the same (openbox its
// minimise and close buttons, xfwm4 its shade button).
void setTitleOnlyFrame(QWindow *window);

} // namespace WindowSystem
