#pragma once

#include <QDBusConnection>
#include <QObject>

// logind's word that the machine goes to sleep or has woken up (PrepareForSleep on the system bus).
class LogindSleep : public QObject
{
    Q_OBJECT
public:
    explicit LogindSleep(QDBusConnection systemBus, QObject *parent = nullptr);

    // Whether the signal could be subscribed to; without a system bus nothing is ever reported.
    bool listening() const { return m_listening; }

signals:
    void goingToSleep();
    void resumed();

private slots:
    void PrepareForSleep(bool start);

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};
