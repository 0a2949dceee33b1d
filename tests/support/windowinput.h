#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// Real keyboard and mouse input as the window system hands it to a window:
// keys reach the control that holds the window's keyboard focus.
namespace WindowInput {

// Presses and releases a key in the window of `widget`.
void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text key by key into the window of `widget`.
void type(QWidget *widget, const QString &text);
// Turns the mouse wheel over the point `pos` of `widget` by `angleDelta`
// eighths of a degree (120 = one notch up), as the window system delivers
// it to the window: the control under the pointer gets it first.
void wheel(QWidget *widget, QPoint pos, int angleDelta);
// A point of `widget` that none of its visible children covers; a null
// point when there is none.
QPoint emptySpot(QWidget *widget);

} // namespace WindowInput
