/*
 * Chooses between two layouts: settings, cache and data all in the program's folder, or in a
 * norvex subfolder of each standard per-user location. Every file path is then derived from that
 * choice. Settings are read from the first config folder that holds the file but are written only
 * to the first folder, and adoptSystemCopy bridges the two by copying.
 */
#include "platform/core/AppLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString kSettingsFile = u"NXMessages.ini"_s;
const QString kFolder = u"norvex"_s;

QString sub(const QString &dir)
{
    return QDir(dir).filePath(kFolder);
}

} // namespace

AppLocations AppLocations::forProgram(const QString &programDir, const QString &installedDir)
{
    const bool holdsSettings = QFileInfo::exists(QDir(programDir).filePath(kSettingsFile));
    // The installed folder is writable for root, yet no place for one user's settings.
    const bool installed = QDir::cleanPath(QFileInfo(programDir).absoluteFilePath()) ==
                           QDir::cleanPath(QFileInfo(installedDir).absoluteFilePath());
    // Existing settings keep a folder portable even when it is the installed one; otherwise both
    // paths are compared absolute and cleaned, so a trailing slash makes no difference.
    if (holdsSettings || (!installed && QFileInfo(programDir).isWritable()))
        return portable(programDir);
    return perUser();
}

AppLocations AppLocations::portable(const QString &programDir)
{
    AppLocations locations;
    locations.m_portable = true;
    locations.m_configDirs = {programDir};
    locations.m_cacheDir = programDir;
    locations.m_dataDir = programDir;
    return locations;
}

AppLocations AppLocations::perUser()
{
    AppLocations locations;
    locations.m_portable = false;
    // Qt lists the writable folder first, so configDir() falls in the user's folder and the system
    // folders follow as read-only fallbacks.
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        locations.m_configDirs.append(sub(dir));
    locations.m_cacheDir = sub(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    locations.m_dataDir = sub(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return locations;
}

QString AppLocations::localDir() const
{
    return QDir(m_dataDir).filePath(u"LocalDir"_s);
}

QString AppLocations::configFile(const QString &name) const
{
    for (const QString &dir : m_configDirs) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return writableConfigFile(name);
}

QString AppLocations::writableConfigFile(const QString &name) const
{
    return QDir(configDir()).filePath(name);
}

bool AppLocations::createFolders(QString *error) const
{
    // Stops at the first failure and leaves the earlier folders created; a folder that already
    // exists counts as made.
    for (const QString &dir : {configDir(), m_cacheDir, m_dataDir}) {
        if (!QDir().mkpath(dir)) {
            if (error)
                *error = dir;
            return false;
        }
    }
    return true;
}

bool AppLocations::adoptSystemCopy(const QString &name, QString *error) const
{
    const QString source = configFile(name);
    const QString target = writableConfigFile(name);
    // A file found nowhere also returns true here, because configFile then gives back the target
    // path itself.
    if (source == target || QFileInfo::exists(target))
        return true;
    QFile copy(source);
    // A successful copy whose permissions cannot be restricted is still reported as a failure.
    if (!copy.copy(target) ||
        !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = u"%1 could not be copied to %2: %3"_s.arg(source, target, copy.errorString());
        return false;
    }
    return true;
}
