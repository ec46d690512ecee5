#pragma once

#include <QUrl>

#include <stdexcept>

// Raised when the desktop cannot open an address.
class ShellError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The desktop's "open" verb: hands an address to the user's default browser.
class Shell
{
public:
    virtual ~Shell() = default;
    // Throws ShellError when the desktop refuses.
    virtual void openUrl(const QUrl &url) = 0;
};
