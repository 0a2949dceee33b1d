/*
 * A worker thread waits on wake_ until due_ or stop_ is set, draws into work_ outside mutex_,
 * swaps the result into shown_ under mutex_, and then calls onPicture_. setSize and frameDue only
 * set flags and wake the thread, and paint reads shown_ under the same lock. renderMutex_ keeps
 * drawNow and the thread from rendering at the same time.
 */
#include "platform/desktop/SoftwareDrawing.h"

#include "platform/engine/mediaengine.h"

#include <QPainter>

#include <utility>

SoftwareDrawing::SoftwareDrawing(VideoRenderer *renderer, std::function<void()> onPicture)
    : renderer_(renderer), onPicture_(std::move(onPicture)), thread_([this] { run(); })
{
}

SoftwareDrawing::~SoftwareDrawing()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so the wait's predicate cannot miss it.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SoftwareDrawing::setSize(const QSize &pixels, qreal devicePixelRatio)
{
    {
        const std::lock_guard lock(mutex_);
        // A zero or negative side becomes 1, so 0×300 gives 1×300.
        size_ = pixels.expandedTo(QSize(1, 1));
        ratio_ = devicePixelRatio;
        due_ = true;
    }
    wake_.notify_one();
}

void SoftwareDrawing::frameDue()
{
    {
        const std::lock_guard lock(mutex_);
        due_ = true;
    }
    wake_.notify_one();
}

bool SoftwareDrawing::paint(QPainter &painter, const QRect &area)
{
    const std::lock_guard lock(mutex_);
    if (shown_.isNull())
        return false;
    // A picture of an older, smaller size leaves black beside it until the
    // one of the new size is drawn.
    const QRect pictured(QPoint(0, 0), shown_.deviceIndependentSize().toSize());
    for (const QRect &rest : QRegion(area).subtracted(pictured))
        painter.fillRect(rest, Qt::black);
    painter.drawImage(QPoint(0, 0), shown_);
    // Clears fresh_, so a second paint of the same picture returns false.
    return std::exchange(fresh_, false);
}

QImage SoftwareDrawing::drawNow(const QSize &pixels)
{
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const std::lock_guard render(renderMutex_);
    renderer_->renderSoftware(&image);
    return image;
}

void SoftwareDrawing::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Several frameDue calls made before the thread wakes collapse into a single drawing.
        wake_.wait(lock, [this] { return due_ || stop_; });
        // Stopping takes precedence, so a picture still due at that moment is not drawn.
        if (stop_)
            return;
        // Cleared before drawing, so a frame that falls due during the drawing sets it again and
        // brings another pass.
        due_ = false;
        const QSize size = size_;
        const qreal ratio = ratio_;
        lock.unlock();

        // After a swap, work_ holds the previously shown image, which is reused when the size has
        // not changed.
        if (work_.size() != size)
            work_ = QImage(size, QImage::Format_RGB32);
        work_.setDevicePixelRatio(ratio);
        {
            const std::lock_guard render(renderMutex_);
            renderer_->renderSoftware(&work_);
        }

        lock.lock();
        std::swap(work_, shown_);
        fresh_ = true;
        lock.unlock();
        // Called without mutex_, so a paint it schedules can take the lock.
        onPicture_();
        lock.lock();
    }
}
