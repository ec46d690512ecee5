#pragma once

#include <QString>

// Settings and data files live beside the executable, never in the working directory.
namespace AppPaths {

QString executableDir();
QString beside(const QString &dir, const QString &fileName);

} // namespace AppPaths
