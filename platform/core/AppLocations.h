#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files. A portable copy keeps them all beside the executable: when
// that folder already holds the settings file, or can be written and is not the folder the
// program was installed to. An installed copy follows the XDG base directories: settings in
// $XDG_CONFIG_HOME/norvex (read-only copies also from $XDG_CONFIG_DIRS/norvex), the release
// description in $XDG_CACHE_HOME/norvex, project files in $XDG_DATA_HOME/norvex.
class AppLocations
{
public:
    // The locations for a program in programDir; installedDir is the folder an installation puts it in.
    static AppLocations forProgram(const QString &programDir, const QString &installedDir);
    // Everything beside the executable, as a portable copy keeps it.
    static AppLocations portable(const QString &programDir);
    // The user's XDG folders.
    static AppLocations perUser();

    bool isPortable() const { return m_portable; }
    // Where settings files are written (NXMessages.ini, nxs.ini, Functions.ini, Flanks.ini).
    QString configDir() const { return m_configDirs.first(); }
    // Where a settings file is read: the first folder that holds it, else the writable one.
    QString configFile(const QString &name) const;
    // Where the settings file is written.
    QString writableConfigFile(const QString &name) const;
    QString cacheDir() const { return m_cacheDir; }
    QString dataDir() const { return m_dataDir; }
    // "LocalDir", the folder that holds the projects pulled from the server and pushed to it: in
    // the data folder, so beside the executable for a portable copy.
    QString localDir() const;
    // Creates the writable folders; false with the folder in error when one cannot be made.
    bool createFolders(QString *error) const;
    // A settings file that only a system folder holds is copied to the user's folder, readable by
    // the user only, before the program writes to it or reads beside it. False with the reason in
    // error when the copy fails; nothing to do is success.
    bool adoptSystemCopy(const QString &name, QString *error) const;

private:
    bool m_portable = true;
    QStringList m_configDirs;
    QString m_cacheDir;
    QString m_dataDir;
};
