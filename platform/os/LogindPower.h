#pragma once

#include "platform/os/Power.h"

#include <QDBusConnection>

// The power-off through systemd-logind on the system bus. "SeShutdownPrivilege" is available
// when logind's CanPowerOff answers "yes"; the power-off is PowerOff(false).
class LogindPower : public Power
{
public:
    explicit LogindPower(QDBusConnection systemBus);

    bool SetProcessPrivilege(const QString &name, bool enable) override;
    void PowerOff() override;

private:
    QDBusConnection m_bus;
};
