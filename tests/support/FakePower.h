#pragma once

#include "platform/os/Power.h"

#include <QStringList>

#include <functional>

// Records what the program asks of the power-off; can be told to refuse the privilege step.
class FakePower : public Power
{
public:
    bool SetProcessPrivilege(const QString &name, bool enable) override
    {
        privilegeCalls.append(name + (enable ? QStringLiteral(":on") : QStringLiteral(":off")));
        if (refusePrivilege)
            throw PowerError(QStringLiteral("privilege refused"));
        return true;
    }
    void PowerOff() override
    {
        ++powerOffs;
        if (onPowerOff)
            onPowerOff();
    }

    QStringList privilegeCalls;
    int powerOffs = 0;
    bool refusePrivilege = false;
    std::function<void()> onPowerOff; // runs as the power-off is requested
};
