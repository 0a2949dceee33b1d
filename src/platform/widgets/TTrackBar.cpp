#include "platform/widgets/TTrackBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
const QColor grooveColor(0x3a, 0x3a, 0x3a);
const QColor fillColor(0xff, 0x8a, 0x1f);
const QColor thumbColor(0xe8, 0xe8, 0xe8);
const QColor disabledColor(0x6a, 0x6a, 0x6a);
constexpr double thumbRadius = 7.0;
constexpr double grooveHeight = 4.0;
}

TTrackBar::TTrackBar(QWidget *parent) : QWidget(parent)
{
    // The bar repaints with every step of the position; painting its own
    // background keeps those repaints from reaching the widgets beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TTrackBar::sizeHint() const { return QSize(160, 20); }

QSize TTrackBar::minimumSizeHint() const { return QSize(2 * int(thumbRadius) + 4, 16); }

void TTrackBar::setMin(float min)
{
    min_ = min;
    if (max_ < min_)
        max_ = min_;
    store(value_);
    update();
}

void TTrackBar::setMax(float max)
{
    max_ = max;
    if (min_ > max_)
        min_ = max_;
    store(value_);
    update();
}

void TTrackBar::setValue(float value) { store(value); }

void TTrackBar::setRotationAngle(int angle)
{
    rotated_ = angle == 180;
    update();
}

void TTrackBar::store(float value)
{
    if (std::isnan(value))
        value = min_;
    value = std::clamp(value, min_, max_);
    if (value == value_)
        return;
    const double oldX = xOf(value_);
    value_ = value;
    // A long file moves the thumb less than a pixel per tick: repaint only
    // when what is drawn moves (to half a pixel, for the antialiased edge).
    if (std::lround(oldX * 2) != std::lround(xOf(value_) * 2))
        update();
    emit OnChange();
}

// Positions are worked out in double precision so that values of many hours
// in milliseconds keep every bit the float holds.
double TTrackBar::fractionOf(float value) const
{
    const double span = double(max_) - double(min_);
    if (span <= 0.0)
        return 0.0;
    return std::clamp((double(value) - double(min_)) / span, 0.0, 1.0);
}

double TTrackBar::xOf(float value) const
{
    const double length = std::max(0.0, width() - 2 * thumbRadius);
    const double f = fractionOf(value);
    return thumbRadius + (rotated_ ? 1.0 - f : f) * length;
}

float TTrackBar::valueAt(double x) const
{
    const double length = width() - 2 * thumbRadius;
    double f = length > 0.0 ? std::clamp((x - thumbRadius) / length, 0.0, 1.0) : 0.0;
    if (rotated_)
        f = 1.0 - f;
    return float(double(min_) + f * (double(max_) - double(min_)));
}

// The colour the bar sits on: that of the nearest enclosing widget that
// paints a background (a strip or tool bar coloured by the style sheet), or
// else of the window.
QColor TTrackBar::backgroundColor() const
{
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground))
            return w->palette().color(w->backgroundRole());
    }
    return palette().color(QPalette::Window);
}

QRectF TTrackBar::grooveRect() const
{
    return QRectF(thumbRadius, height() / 2.0 - grooveHeight / 2, std::max(0.0, width() - 2 * thumbRadius),
                  grooveHeight);
}

// Filled from the left whether or not the bar is turned: the turned volume
// slider then shows the volume heard, which grows to the right.
QRectF TTrackBar::filledRect() const
{
    const QRectF groove = grooveRect();
    return QRectF(QPointF(groove.left(), groove.top()), QPointF(xOf(shownValue()), groove.bottom()));
}

void TTrackBar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), backgroundColor());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    p.setBrush(grooveColor);
    p.drawRoundedRect(grooveRect(), grooveHeight / 2, grooveHeight / 2);

    p.setBrush(isEnabled() ? fillColor : disabledColor);
    p.drawRoundedRect(filledRect(), grooveHeight / 2, grooveHeight / 2);

    const double cy = height() / 2.0;
    const double thumbX = xOf(shownValue());

    p.setBrush(isEnabled() ? thumbColor : disabledColor);
    if (hasFocus())
        p.setPen(QPen(fillColor, 2.0));
    p.drawEllipse(QPointF(thumbX, cy), thumbRadius - 1, thumbRadius - 1);
}

void TTrackBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const double x = event->position().x();
    const double thumbX = xOf(value_);
    dragging_ = true;
    dragValue_ = value_;
    if (std::abs(x - thumbX) <= thumbRadius) {
        // Grabbing the thumb moves nothing until the pointer moves.
        grabOffset_ = x - thumbX;
        dragMoved_ = false;
    } else {
        // A press on the groove puts the thumb's centre under the pointer.
        grabOffset_ = 0.0;
        dragTo(x);
    }
    event->accept();
}

void TTrackBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(event->position().x() - grabOffset_);
    event->accept();
}

void TTrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    if (dragMoved_ && !tracking_)
        store(dragValue_);
    update();
    event->accept();
}

void TTrackBar::wheelEvent(QWheelEvent *event)
{
    if (wheelStep_ <= 0.0f || !isEnabled()) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    if (dragging_)
        return;
    const QPoint angle = event->angleDelta();
    int delta = std::abs(angle.x()) > std::abs(angle.y()) ? -angle.x() : angle.y();
    if (event->inverted())
        delta = -delta;
    // Fine-grained wheels and touch pads send parts of a notch; they add up.
    wheelDelta_ += delta;
    const int notches = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
    wheelDelta_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0)
        return;
    const double step = rotated_ ? -double(wheelStep_) : double(wheelStep_);
    store(float(double(value_) + notches * step));
}

void TTrackBar::hideEvent(QHideEvent *event)
{
    dragging_ = false;
    QWidget::hideEvent(event);
}

void TTrackBar::dragTo(double x)
{
    dragMoved_ = true;
    dragValue_ = valueAt(x);
    if (tracking_)
        store(dragValue_);
    else
        update();
}
