#pragma once

#include <QElapsedTimer>

// Keeps the windows painted while the GUI thread waits for something outside
// Qt, such as libmpv opening a file, and runs nothing else of the program
// meanwhile: no timer fires, user input stays in the window system's queue
// and is delivered after the wait, in order, and a window closed by the
// window manager is closed after the wait.
class PaintWhileWaiting {
public:
    PaintWhileWaiting();
    ~PaintWhileWaiting();
    PaintWhileWaiting(const PaintWhileWaiting &) = delete;
    PaintWhileWaiting &operator=(const PaintWhileWaiting &) = delete;

    // Called over and over from inside the wait. Once the wait has lasted a
    // few frames, paints what the window system has exposed and what the
    // windows have asked to be repainted, at most once a frame.
    void paint();

    // The longest the waiting may go on between two calls of paint().
    static constexpr qint64 intervalMs = 16;

private:
    QElapsedTimer since_;
    qint64 lastPaintMs_ = 0;
};
