#pragma once

#include "platform/core/Error.h"

namespace remote {

// A command used against its own rules: not prepared, a position it does not have, a value of
// another type than the parameter's, or an answer that does not fit the method's parameters.
class CommandError : public Error
{
public:
    using Error::Error;
};

} // namespace remote
