#pragma once

class QWindow;

// What the player asks of the X window system beyond the toolkit.
namespace WindowSystem {

// True when a window manager runs on the display: it frames the windows and
// carries out full screen and the maximised state. Without one the window
// itself must take the screen's geometry.
bool windowManagerRunning();

// Asks the window manager for a frame with a title and a border but no
// title-bar buttons and no resizing: moving is all the frame offers.
void setTitleOnlyFrame(QWindow *window);

} // namespace WindowSystem
