#pragma once

#include "platform/core/Error.h"

// Raised when the power-off cannot be prepared; the message names the reason.
class PowerError : public Error
{
public:
    using Error::Error;
};

// The operating system's forced power-off, behind one interface so that tests never reach it.
class Power
{
public:
    virtual ~Power() = default;
    // Makes a privilege available (enable) or gives it up. Returns true or throws PowerError;
    // after an error no power-off may be requested.
    virtual bool SetProcessPrivilege(const QString &name, bool enable) = 0;
    // Asks for an immediate forced power-off, without interactive authentication. A refusal is
    // logged, not raised: nothing follows the request.
    virtual void PowerOff() = 0;
};
