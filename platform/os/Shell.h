#pragma once

#include "platform/core/Error.h"

#include <QUrl>

// Raised when the desktop cannot open an address.
class ShellError : public Error
{
public:
    using Error::Error;
};

// The desktop's "open" verb: hands an address to the user's default browser.
class Shell
{
public:
    virtual ~Shell() = default;
    // Throws ShellError when the desktop refuses.
    virtual void openUrl(const QUrl &url) = 0;
};
