#pragma once

#include "platform/core/Error.h"

namespace remote {

// A call did not get through or its answer could not be read: refused, reset, cut off, silent,
// malformed. The message says what happened and with which address.
class TransportError : public Error
{
public:
    using Error::Error;
};

} // namespace remote
