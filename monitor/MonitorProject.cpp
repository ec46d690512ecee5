/*
 * Picks the project folder whose members the monitor shows: a configured name wins as given, else
 * the single subfolder of the local directory.
 */
#include "monitor/MonitorProject.h"

#include "platform/core/IniFile.h"

#include <QDir>

namespace monitor::MonitorProject {

QStringList projects(const QString &localDir)
{
    return QDir(localDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString choose(const QString &localDir, const QString &configured)
{
    if (!configured.isEmpty())
        return configured;
    const QStringList found = projects(localDir);
    // No folders, or two and more, give an empty choice.
    return found.size() == 1 ? found.first() : QString();
}

QString configured(const QString &settingsFile)
{
    return IniFile(settingsFile).readString(kSection, kKey, QString()).trimmed();
}

} // namespace monitor::MonitorProject
