/*
 * Resolves the executable's folder and joins file names onto a folder with QDir.
 */
#include "platform/core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace AppPaths {

QString executableDir()
{
    return QCoreApplication::applicationDirPath();
}

QString beside(const QString &dir, const QString &fileName)
{
    return QDir(dir).filePath(fileName);
}

} // namespace AppPaths
