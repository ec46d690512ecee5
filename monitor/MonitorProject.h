#pragma once

#include <QString>
#include <QStringList>

namespace monitor {

// Which project of LocalDir names the members on the bus: the one the settings name (the
// "Project" key of the "Busmonitor" section in NXMessages.ini), else the only project in LocalDir.
namespace MonitorProject {

inline const QString kSection = QStringLiteral("Busmonitor");
inline const QString kKey = QStringLiteral("Project");

// The project folders in localDir, by name.
QStringList projects(const QString &localDir);
// The project named by configured when it is not empty, else the only project in localDir; an
// empty text when there is none or more than one to choose from.
QString choose(const QString &localDir, const QString &configured);
// The project named in the settings file, empty when it names none.
QString configured(const QString &settingsFile);

} // namespace MonitorProject

} // namespace monitor
