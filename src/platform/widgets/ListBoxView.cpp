/*
 * Turns a QListView into a list box whose rows can be reordered by dragging. A left press on a row
 * records it, a move past the start-drag distance starts the drag and tracks the gap under the
 * mouse, and paintEvent draws that gap as a line. The release reports the row and the gap through
 * rowDropped; the view never moves entries itself.
 */
#include "platform/widgets/ListBoxView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws the rows without the dotted frame around the item that has focus.
class NoFocusFrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

ListBoxView::ListBoxView(QWidget *parent) : QListView(parent)
{
    // Every row has the height of the first, so a long list lays out in one pass.
    setUniformItemSizes(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new NoFocusFrameDelegate(this));
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void ListBoxView::setAllowDrag(bool allow)
{
    allowDrag_ = allow;
    // Turning dragging off during a drag ends it without rowDropped.
    if (!allow && dragging_)
        endDrag();
}

void ListBoxView::mousePressEvent(QMouseEvent *event)
{
    pressedRow_ = -1;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on the empty space below the rows keeps the selection.
    pressedEmpty_ = !index.isValid();
    // Skipping the base handler is what keeps the selection; only focus is taken.
    if (pressedEmpty_) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // The base press selects the row before a drag can start from it.
    QListView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && allowDrag_) {
        pressedRow_ = index.row();
        pressPos_ = event->position().toPoint();
    }
}

void ListBoxView::mouseMoveEvent(QMouseEvent *event)
{
    // Without a pressed row or a held left button, the base handler runs as usual.
    if (pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Below the start distance nothing happens, and the base handler is not called either.
    if (!dragging_ && (pos - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    // While an entry is dragged the selection stays on it instead of
    // following the mouse.
    if (!dragging_) {
        dragging_ = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    dropGap_ = gapAt(pos);
    viewport()->update();
}

void ListBoxView::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressedEmpty_) {
        pressedEmpty_ = false;
        return;
    }
    if (!dragging_) {
        pressedRow_ = -1;
        QListView::mouseReleaseEvent(event);
        return;
    }
    const int row = pressedRow_;
    // The gap is read before endDrag clears the state, and rowDropped is emitted after it, so a
    // slot that changes the model meets an idle view.
    const int gap = gapAt(event->position().toPoint());
    endDrag();
    emit rowDropped(row, gap);
}

void ListBoxView::endDrag()
{
    dragging_ = false;
    pressedRow_ = -1;
    dropGap_ = -1;
    viewport()->unsetCursor();
    // Clears any state the base press handler may have set in the view.
    setState(NoState);
    viewport()->update();
}

void ListBoxView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    // Emitted for a left double-click on empty space as well as on a row.
    if (event->button() == Qt::LeftButton)
        emit doubleClickedAnywhere();
}

int ListBoxView::gapAt(QPoint pos) const
{
    const QRect area = viewport()->rect();
    // The point is clamped into the viewport and moved to its left edge, so any mouse position
    // maps to a row. For a row spanning y 60 to 79, the centre is 69: y 75 gives the gap after it
    // and y 65 the gap before it.
    pos.setY(qBound(area.top(), pos.y(), area.bottom()));
    pos.setX(area.left() + 1);
    const QModelIndex index = indexAt(pos);
    // Below the last row, the gap is after every row.
    if (!index.isValid())
        return model() ? model()->rowCount() : 0;
    const QRect rect = visualRect(index);
    return pos.y() > rect.center().y() ? index.row() + 1 : index.row();
}

int ListBoxView::gapY(int gap) const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return 0;
    if (gap < rows)
        return visualRect(model()->index(gap, 0)).top();
    // The end gap lies one pixel below the last row.
    return visualRect(model()->index(rows - 1, 0)).bottom() + 1;
}

void ListBoxView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!dragging_ || dropGap_ < 0)
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    const int y = gapY(dropGap_);
    painter.drawLine(0, y, viewport()->width(), y);
}
