#pragma once

#include "project/sync/TServerMethods1Client.h"
#include "project/sync/TransferObserver.h"

#include "remote/Connection.h"

#include <QString>

class IniFile;

namespace projectsync {

// DataSnapServerProjectGET: brings the local copy of one project up to date with the server. Project
// files newer on the server are fetched and their versions recorded in version.ini; every file of
// the project's mobile-app and touch-screen configurations and the server-data files are fetched
// each time. A received file replaces the old one only once it is complete (temporary file, then
// rename), streamed to disk in blocks; a version is recorded only after its file is in place.
// The connection is opened for the download and closed at its end, also after a failure.
class ProjectDownload
{
public:
    // localDir is the "LocalDir" folder that holds the project folders.
    ProjectDownload(remote::Connection &connection, QString localDir, TransferObserver *observer = nullptr);

    void run(const QString &ProjectID);
    // After run: whether the server showed any sign of the project (a project file it has, a
    // configuration, server data). A server that does not know a project answers every file absent.
    bool serverKnowsProject() const { return m_serverKnowsProject; }

private:
    void projectFiles(TServerMethods1Client &proxy, IniFile &versions, const QString &ProjectID);
    void configurations(TServerMethods1Client &proxy, IniFile &versions, const QString &ProjectID, bool touch,
                        QString &Naam, qint32 &Versie);
    void serverData(TServerMethods1Client &proxy, const QString &ProjectID, qint32 &Versie);
    // Writes a received stream to the file at name inside the project folder; false for a null stream.
    bool receive(remote::StreamPtr stream, const QString &name);

    remote::Connection &m_connection;
    QString m_localDir;
    QString m_projectDir;
    TransferObserver *m_observer;
    bool m_serverKnowsProject = false;
};

} // namespace projectsync
