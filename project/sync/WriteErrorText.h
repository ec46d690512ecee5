#pragma once

#include <QString>

namespace projectsync {

// Why a write to a local file failed, in words a user acts on: a full disk or quota and a file-size
// limit are said plainly, as the system's own text for them is often lost on the way ("Unknown
// error"); anything else keeps the file's own error text.
class WriteErrorText
{
public:
    // error: errno right after the failed call; fallback: the file's error text.
    static QString describe(int error, const QString &fallback);
};

} // namespace projectsync
