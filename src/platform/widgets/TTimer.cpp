/*
 * Wraps a QTimer whose timeouts are re-emitted as OnTimer; SetEnabled acts only when the requested
 * state differs from the running one.
 */
#include "platform/widgets/TTimer.h"

TTimer::TTimer(int intervalMs, bool enabled, QObject *parent) : QObject(parent)
{
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &TTimer::OnTimer);
    if (enabled)
        timer_.start();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == timer_.isActive())
        return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}
