#pragma once

#include <QListView>

// The rows of a list box: single selection, alternating rows, no focus frame,
// and an entry can be dragged to another place with the left mouse button.
class ListBoxView : public QListView {
    Q_OBJECT
public:
    explicit ListBoxView(QWidget *parent = nullptr);

    bool allowDrag() const { return allowDrag_; }
    void setAllowDrag(bool allow);

signals:
    void doubleClickedAnywhere();
    // The row pressed was dropped into the gap before row `gap`.
    void rowDropped(int row, int gap);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int gapAt(QPoint pos) const;
    int gapY(int gap) const;
    void endDrag();

    bool allowDrag_ = true;
    int pressedRow_ = -1;
    QPoint pressPos_;
    bool pressedEmpty_ = false;
    bool dragging_ = false;
    int dropGap_ = -1;
};
