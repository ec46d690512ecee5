#pragma once

#include "platform/core/Error.h"

namespace remote {

// The server answered a call with an error; the message is the server's own text.
class ServerError : public Error
{
public:
    using Error::Error;
};

} // namespace remote
