/*
 * Returns the version string that the build defines as NX_VERSION.
 */
#include "platform/core/ProgramVersion.h"

QString programVersion()
{
    return QStringLiteral(NX_VERSION);
}
