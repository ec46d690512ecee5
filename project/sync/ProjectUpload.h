#pragma once

#include "project/sync/TServerMethods1Client.h"
#include "project/sync/TransferObserver.h"

#include "remote/Connection.h"

#include <QString>

class IniFile;

namespace projectsync {

// DataSnapServerProjectPUT: stores the local copy of one project on the server: every project file
// present and every file of every mobile-app and touch-screen configuration folder (in name order,
// since each folder's position goes to the server), each without comparing versions, recording in
// version.ini the version the server reports after each. Server data is never sent. Before anything
// is sent, the upload makes sure that it can record the versions (the project folder takes a new
// file, version.ini can be written) and that every configuration folder's name can be kept in
// version.ini (ConfigurationNames). The connection is opened for the upload and closed at its end,
// also after a failure.
class ProjectUpload
{
public:
    ProjectUpload(remote::Connection &connection, QString localDir, TransferObserver *observer = nullptr);

    void run(const QString &ProjectID);

private:
    void projectFiles(TServerMethods1Client &proxy, IniFile &versions, const QString &ProjectID);
    void configurations(TServerMethods1Client &proxy, IniFile &versions, const QString &ProjectID, bool touch,
                        qint32 &Versie);
    // The configuration folders of a group, in name order; none when the group's folder is missing.
    QStringList configurationFolders(bool touch) const;
    // Throws TransferError when the versions of what is sent could not be recorded.
    void checkRecordable() const;
    // Opens the file at name inside the project folder for sending; throws when it cannot be read.
    void send(const QString &name, const std::function<void(QIODevice *)> &call);

    remote::Connection &m_connection;
    QString m_localDir;
    QString m_projectDir;
    TransferObserver *m_observer;
};

} // namespace projectsync
