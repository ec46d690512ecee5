#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

// The object that answers logind's manager calls; lives in FakeLogind's thread.
class FakeLogindManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogindManager(const QString &canPowerOffAnswer) : m_answer(canPowerOffAnswer) {}
    QStringList calls() const;

public slots:
    Q_SCRIPTABLE QString CanPowerOff();
    Q_SCRIPTABLE void PowerOff(bool interactive);

private:
    QString m_answer;
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// logind's power-off calls and its sleep signal on a private bus, served from a thread of its own so that a
// caller in the same process may block on the answers. Records every call ("CanPowerOff", "PowerOff(false)")
// and powers nothing off.
class FakeLogind
{
public:
    explicit FakeLogind(const QString &busAddress, const QString &canPowerOffAnswer = QStringLiteral("yes"));
    ~FakeLogind();
    FakeLogind(const FakeLogind &) = delete;
    FakeLogind &operator=(const FakeLogind &) = delete;

    bool registered() const { return m_registered; }
    QStringList calls() const { return m_manager->calls(); }
    // Announces sleep (true) or the wake-up after it (false), as logind's PrepareForSleep does.
    bool emitPrepareForSleep(bool start);

private:
    QThread m_thread;
    FakeLogindManager *m_manager;
    QString m_connectionName;
    bool m_registered = false;
};
