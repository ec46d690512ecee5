/*
 * FakeLogind creates a FakeLogindManager and moves it onto a thread of its own. It then opens a
 * uniquely named connection to the given bus and exports the manager's scriptable slots under
 * logind's service name and path. Calls from the bus are served on that thread while a test on
 * another thread reads calls(), so every access to m_calls takes the mutex. The destructor takes
 * the object off the bus before stopping the thread that deletes the manager.
 */
#include "tests/support/FakeLogind.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutexLocker>
#include <QUuid>

using namespace Qt::StringLiterals;

QStringList FakeLogindManager::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QString FakeLogindManager::CanPowerOff()
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(u"CanPowerOff"_s);
    return m_answer;
}

void FakeLogindManager::PowerOff(bool interactive)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(interactive ? u"PowerOff(true)"_s : u"PowerOff(false)"_s);
}

FakeLogind::FakeLogind(const QString &busAddress, const QString &canPowerOffAnswer)
    : m_manager(new FakeLogindManager(canPowerOffAnswer)),
      m_connectionName(u"fake-logind-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_manager->moveToThread(&m_thread);
    // deleteLater fires when the thread finishes, so the manager is deleted on its own thread and
    // not on the caller's.
    QObject::connect(&m_thread, &QThread::finished, m_manager, &QObject::deleteLater);
    m_thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // The && chain stops at the first failing step, and registered() then reports false.
    m_registered =
        bus.isConnected() && bus.registerService(u"org.freedesktop.login1"_s) &&
        bus.registerObject(u"/org/freedesktop/login1"_s, m_manager, QDBusConnection::ExportScriptableSlots);
}

FakeLogind::~FakeLogind()
{
    // Unregistering and disconnecting come before quit() and wait(), so the bus stops reaching the
    // manager before the thread ends and the manager is deleted.
    QDBusConnection(m_connectionName).unregisterObject(u"/org/freedesktop/login1"_s);
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
}

bool FakeLogind::emitPrepareForSleep(bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
    signal << start;
    // The result only says whether the signal was queued on the connection, not whether any
    // listener received it.
    return QDBusConnection(m_connectionName).send(signal);
}
