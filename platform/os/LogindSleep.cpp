/*
 * Subscribes to logind's PrepareForSleep signal on the system bus and splits its argument in two:
 * true becomes goingToSleep, false becomes resumed. An unconnected bus is not asked to subscribe.
 */
#include "platform/os/LogindSleep.h"

using namespace Qt::StringLiterals;

LogindSleep::LogindSleep(QDBusConnection systemBus, QObject *parent)
    : QObject(parent), m_bus(std::move(systemBus))
{
    m_listening =
        m_bus.isConnected() && m_bus.connect(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                             u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s, this,
                                             SLOT(PrepareForSleep(bool)));
}

void LogindSleep::PrepareForSleep(bool start)
{
    if (start)
        emit goingToSleep();
    else
        emit resumed();
}
