#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>

class QWidget;

// A top-level window as the X server and the window manager see it, read
// through a connection of its own: what a desktop user sees, whatever the
// toolkit believes.
struct XWindow {
    bool found = false;
    QRect client;                 // the window's own area, in screen coordinates
    // With the manager's frame as the user sees it: the client area and the
    // reach the manager states (_NET_FRAME_EXTENTS); where it states none,
    // the outer edge of the frame window (the client area when unframed).
    QRect frame;
    bool frameStated = false;     // the manager states the reach of its frame
    QStringList states;           // _NET_WM_STATE, as atom names
    QStringList allowedActions;   // _NET_WM_ALLOWED_ACTIONS, as atom names
    QList<quint32> motifHints;    // _MOTIF_WM_HINTS: flags, functions, decorations, ...
    QSize minSize, maxSize;       // WM_NORMAL_HINTS, empty when not given

    static XWindow of(const QWidget *window);
    static XWindow ofId(unsigned long id);

    bool fullScreen() const { return states.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")); }
    bool maximised() const
    {
        return states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
               || states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    bool framed() const { return frame != client; }
};

// A window manager runs on the display the tests use.
bool xWindowManagerRunning();

// What the screen shows in an area: the root window's picture, with every
// window and frame on it as a compositing manager draws them.
QImage screenPicture(const QRect &area);

// How many pixels of two pictures of the same size differ visibly; every
// pixel when the sizes differ.
int visiblyDifferentPixels(const QImage &a, const QImage &b);

// A window manager runs and puts windows where it wants without stating a
// frame (a tiling manager): a window's place on the screen is its own.
bool xWindowManagerPlacesItself();
