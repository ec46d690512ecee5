#pragma once

#include "platform/core/Error.h"

namespace projectsync {

// A local file of a transfer could not be read or written, or a received stream broke off.
class TransferError : public Error
{
public:
    using Error::Error;
};

} // namespace projectsync
