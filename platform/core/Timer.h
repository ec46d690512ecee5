#pragma once

#include <QObject>
#include <QTimer>

// A timer with the switch semantics the program's handlers rely on: switching it on while it
// is already on keeps the running interval (a plain QTimer::start() would begin it anew).
// A handler that wants a single tick switches its own timer off.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(int intervalMs, QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

signals:
    // Emitted every interval while the timer is on.
    void timeout();

private:
    QTimer m_timer;
};
