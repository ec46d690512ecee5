#pragma once

#include "platform/core/Error.h"

namespace projectsync {

// A project ID or configuration name that could lead out of the project folder, refused before
// anything is written for it.
class UnsafeNameError : public Error
{
public:
    using Error::Error;
};

} // namespace projectsync
