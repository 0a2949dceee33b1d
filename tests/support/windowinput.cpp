/*
 * Sends input to the top-level QWindow of a widget rather than to the widget itself, so that Qt
 * routes it as real input: keys reach the focus widget and wheel turns reach the widget under the
 * pointer.
 */
#include "windowinput.h"

#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace WindowInput {

void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget->window()->windowHandle(), Qt::Key(key), modifiers);
}

void type(QWidget *widget, const QString &text)
{
    QWindow *window = widget->window()->windowHandle();
    // The key code comes from the upper-case character and the text from the character itself: 'a'
    // is sent as Qt::Key_A with text 'a'.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), c.toLatin1(), Qt::NoModifier);
}

void wheel(QWidget *widget, QPoint pos, int angleDelta)
{
    QWidget *window = widget->window();
    // The event goes to the window, so its position is given in window coordinates.
    const QPointF local = widget->mapTo(window, QPointF(pos));
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    QWheelEvent event(local, global, QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

QPoint emptySpot(QWidget *widget)
{
    const int y = widget->height() / 2;
    // Scans the middle row from left to right, leaving out the two edge columns, and returns the
    // first point that no child covers.
    for (int x = 1; x < widget->width() - 1; ++x)
        if (!widget->childAt(x, y))
            return {x, y};
    // The null point (0, 0) when every scanned point is covered.
    return {};
}

} // namespace WindowInput
