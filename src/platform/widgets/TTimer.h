#pragma once

#include <QObject>
#include <QTimer>

// A timer with an interval, an enabled state and one event. Switching it on
// while it is on changes nothing (the running interval is not restarted);
// switching it on while it is off starts the interval anew.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(int intervalMs, bool enabled, QObject *parent = nullptr);

    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return timer_.interval(); }

signals:
    void OnTimer();

private:
    QTimer timer_;
};
