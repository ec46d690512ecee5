#pragma once

#include <QString>

namespace projectsync {

// Names from the server or the command line become folder names inside the project folder; this
// check keeps them there: empty, ".", "..", either slash, NUL and other control characters, and
// absolute paths are refused.
class SafeName
{
public:
    static bool isSafe(const QString &name);
    // Throws UnsafeNameError naming what the name is (for example "configuration name") and it.
    static void check(const QString &name, const QString &what);
};

} // namespace projectsync
