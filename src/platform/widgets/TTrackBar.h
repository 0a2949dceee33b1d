#pragma once

#include <QWidget>

// A horizontal track bar with a single-precision value between Min and Max.
// Every change of the value, by code or by the user, emits OnChange before the
// write returns; a write that leaves the value as it was emits nothing. With
// Tracking off a drag of the thumb changes the value once, where it is let go.
class TTrackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float Min READ Min WRITE setMin)
    Q_PROPERTY(float Max READ Max WRITE setMax)
    Q_PROPERTY(float Value READ Value WRITE setValue)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(bool Tracking READ Tracking WRITE setTracking)
    Q_PROPERTY(int RotationAngle READ RotationAngle WRITE setRotationAngle)
    Q_PROPERTY(float WheelStep READ WheelStep WRITE setWheelStep)
public:
    explicit TTrackBar(QWidget *parent = nullptr);

    float Min() const { return min_; }
    // A new minimum above the maximum raises the maximum with it.
    void setMin(float min);
    float Max() const { return max_; }
    // A new maximum below the minimum lowers the minimum with it.
    void setMax(float max);
    float Value() const { return value_; }
    void setValue(float value);

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    bool Tracking() const { return tracking_; }
    void setTracking(bool tracking) { tracking_ = tracking; }

    // 0 or 180; at 180 the bar is turned end for end and Min lies at the right.
    int RotationAngle() const { return rotated_ ? 180 : 0; }
    void setRotationAngle(int angle);

    // How far one notch of the mouse wheel moves the value; 0 leaves the wheel
    // to the widgets beneath. Rolling up moves the thumb to the right.
    float WheelStep() const { return wheelStep_; }
    void setWheelStep(float step) { wheelStep_ = step; }

    // The part of the groove drawn filled: from the bar's left end to the
    // thumb, whichever end Min lies at.
    QRectF filledRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void OnChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Each whole notch moves the value by WheelStep, as a click moves it.
    void wheelEvent(QWheelEvent *event) override;
    // A drag cut off by hiding the bar (no release arrives) is dropped unreported.
    void hideEvent(QHideEvent *event) override;

private:
    // Stores the value pulled into Min..Max and emits OnChange when it moved.
    void store(float value);
    QColor backgroundColor() const;
    QRectF grooveRect() const;
    double fractionOf(float value) const;
    float valueAt(double x) const;
    double xOf(float value) const;
    float shownValue() const { return dragging_ && !tracking_ ? dragValue_ : value_; }
    void dragTo(double x);

    float min_ = 0.0f;
    float max_ = 10.0f;
    float value_ = 0.0f;
    int tag_ = 0;
    bool tracking_ = true;
    bool rotated_ = false;
    float wheelStep_ = 0.0f;
    int wheelDelta_ = 0;         // eighths of a degree not yet a whole notch

    bool dragging_ = false;
    bool dragMoved_ = false;     // the drag has a position of its own to report
    double grabOffset_ = 0.0;    // pointer x minus thumb centre when the drag began
    float dragValue_ = 0.0f;     // where the thumb is shown while not tracking
};
