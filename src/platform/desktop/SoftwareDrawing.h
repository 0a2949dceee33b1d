#pragma once

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QPainter;
class VideoRenderer;

// Draws a renderer's pictures by the processor on a thread of its own, so that
// scaling and converting a picture never holds the GUI thread: a press is
// answered while a picture is being drawn, and the engine may keep the GUI
// thread waiting without pictures piling up. The surface paints the latest
// picture. Pictures are drawn whether they are seen or not, since libmpv
// waits for every picture it hands over to be drawn.
class SoftwareDrawing {
public:
    // Starts the thread. onPicture is called on it after each new picture;
    // it must only schedule a paint.
    SoftwareDrawing(VideoRenderer *renderer, std::function<void()> onPicture);
    // Stops the thread; the renderer is not used once this returns.
    ~SoftwareDrawing();

    // The size of the pictures in pixels; the current one is drawn anew.
    void setSize(const QSize &pixels, qreal devicePixelRatio);
    // A new picture is due. Any thread.
    void frameDue();
    // Paints the latest picture at the top left. Returns whether it had not
    // been painted before; false too when there is none yet.
    bool paint(QPainter &painter, const QRect &area);
    // The picture drawn afresh at the given size, on the calling thread.
    QImage drawNow(const QSize &pixels);

private:
    void run();

    VideoRenderer *renderer_;
    std::function<void()> onPicture_;

    std::mutex mutex_;   // guards what follows, up to renderMutex_
    std::condition_variable wake_;
    bool due_ = true;
    bool stop_ = false;
    QSize size_{1, 1};
    qreal ratio_ = 1;
    QImage shown_;        // the latest picture, painted by the GUI thread
    bool fresh_ = false;  // shown_ has not been painted yet

    std::mutex renderMutex_;  // one drawing by the renderer at a time
    QImage work_;             // the thread's own, drawn into outside mutex_
    std::thread thread_;      // last: starts once the rest is set up
};
