#pragma once

#include "platform/core/Error.h"

// A project folder or one of its files that cannot be loaded; the message names the folder or file.
class ProjectLoadError : public Error
{
public:
    using Error::Error;
};
