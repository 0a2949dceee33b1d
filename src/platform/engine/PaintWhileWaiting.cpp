#include "platform/engine/PaintWhileWaiting.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <utility>

namespace {

// How long a wait goes unnoticed: a few frames.
constexpr qint64 unnoticedMs = 50;

int waits = 0;          // waits under way, nested
bool painting = false;  // inside a paint pass
bool painted = false;   // a paint pass ran since the outermost wait began
// Windows that the window manager asked to close during a wait.
QList<QPointer<QObject>> heldCloses;

// Stops, during a paint pass, the events that Qt would hand to the program's
// handlers although it runs no user input and no timers then.
class HoldBack : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Timer:
            // A timer that misses a turn fires at its next.
            return true;
        case QEvent::Close:
            if (!watched->isWindowType())
                return false;
            if (!heldCloses.contains(watched))
                heldCloses.append(watched);
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

PaintWhileWaiting::PaintWhileWaiting()
{
    ++waits;
    since_.start();
}

PaintWhileWaiting::~PaintWhileWaiting()
{
    if (--waits > 0)
        return;
    // A paint pass leaves the user input it met, the window manager's close
    // among it, in the X connection's own queue, which is read again only
    // when the event loop is woken: with no other event to come, the input
    // would wait there for the next one.
    if (std::exchange(painted, false)) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    }
    for (const QPointer<QObject> &window : std::exchange(heldCloses, {})) {
        if (window)
            QCoreApplication::postEvent(window, new QCloseEvent);
    }
}

void PaintWhileWaiting::paint()
{
    const qint64 now = since_.elapsed();
    if (now < unnoticedMs || now - lastPaintMs_ < intervalMs || painting || !QCoreApplication::instance())
        return;
    lastPaintMs_ = now;
    painting = true;
    painted = true;
    HoldBack holdBack;
    QCoreApplication::instance()->installEventFilter(&holdBack);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
    QCoreApplication::instance()->removeEventFilter(&holdBack);
    painting = false;
}
