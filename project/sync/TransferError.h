#pragma once

#include "platform/core/Error.h"

namespace projectsync {

// A local file of a transfer could not be read or written, a received stream broke off, or the
// server reported something that cannot be right.
class TransferError : public Error
{
public:
    using Error::Error;
};

} // namespace projectsync
