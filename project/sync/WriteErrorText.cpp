/*
 * Maps errno values for a full disk, an exceeded quota or a file-size limit to fixed texts; any
 * other value returns the fallback.
 */
#include "project/sync/WriteErrorText.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace projectsync {

QString WriteErrorText::describe(int error, const QString &fallback)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return u"no space left on the device"_s;
    case EFBIG:
        return u"file too large"_s;
    default:
        return fallback;
    }
}

} // namespace projectsync
