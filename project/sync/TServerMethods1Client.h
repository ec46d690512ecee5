#pragma once

#include "remote/Command.h"
#include "remote/Connection.h"
#include "remote/StreamPtr.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace projectsync {

// The client proxy of the server's remote interface TServerMethods1: one public method per remote
// method, each turning a local call into one synchronous remote call over the connection. Each
// method's command is created and prepared on its first call and reused after.
//
// The instance-ownership flag goes with every stream: with it on, the commands own the streams
// passed in and the ones returned (freed at the method's next call or with the proxy); with it
// off, the caller keeps the streams it passes and owns the ones it gets back.
class TServerMethods1Client
{
public:
    // Throws remote::CommandError without a connection.
    explicit TServerMethods1Client(remote::Connection *ADBXConnection);
    TServerMethods1Client(remote::Connection *ADBXConnection, bool AInstanceOwner);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    QString GetProjects();
    qint32 FileVersion(const QString &ProjectID, qint32 FileNr);
    remote::StreamPtr GetFile(const QString &ProjectID, qint32 FileNr);
    qint32 GetMobiel(const QString &ProjectID);
    void GetMobielNaamVersie(const QString &ProjectID, qint32 MobielNr, QString &Naam, qint32 &Versie);
    remote::StreamPtr GetFileMobiel(const QString &ProjectID, const QString &Naam, qint32 MobielFileNr);
    qint32 GetTouch(const QString &ProjectID);
    void GetTouchNaamVersie(const QString &ProjectID, qint32 TouchNr, QString &Naam, qint32 &Versie);
    remote::StreamPtr GetFileTouch(const QString &ProjectID, const QString &Naam, qint32 TouchFileNr);
    qint32 GetServerData(const QString &ProjectID);
    void GetServerDataNaamVersie(const QString &ProjectID, qint32 ServerDataNr, qint32 &Versie);
    remote::StreamPtr GetFileServerData(const QString &ProjectID, qint32 ServerDataFileNr);
    void PutFile(const QString &ProjectID, qint32 FileNr, QIODevice *FileStream);
    void PutFileMobiel(const QString &ProjectID, const QString &Naam, qint32 FileNr, QIODevice *FileStream);
    void PutFileTouch(const QString &ProjectID, const QString &Naam, qint32 FileNr, QIODevice *FileStream);

    // How many of the fifteen commands exist so far.
    int commandCount() const;

private:
    remote::Command &command(std::unique_ptr<remote::Command> &field, const QString &method,
                             const QList<remote::ParameterDef> &parameters);
    qint32 countCall(std::unique_ptr<remote::Command> &field, const QString &method,
                     const QString &ProjectID);
    void naamVersieCall(std::unique_ptr<remote::Command> &field, const QString &method,
                        const QString &ProjectID, qint32 nr, QString &Naam, qint32 &Versie);
    remote::StreamPtr configurationFileCall(std::unique_ptr<remote::Command> &field, const QString &method,
                                            const QString &ProjectID, const QString &Naam, qint32 fileNr);
    void putConfigurationFileCall(std::unique_ptr<remote::Command> &field, const QString &method,
                                  const QString &ProjectID, const QString &Naam, qint32 fileNr,
                                  QIODevice *stream);

    remote::Connection *m_connection;
    bool m_instanceOwner;
    std::unique_ptr<remote::Command> FGetProjectsCommand;
    std::unique_ptr<remote::Command> FFileVersionCommand;
    std::unique_ptr<remote::Command> FGetFileCommand;
    std::unique_ptr<remote::Command> FGetMobielCommand;
    std::unique_ptr<remote::Command> FGetMobielNaamVersieCommand;
    std::unique_ptr<remote::Command> FGetFileMobielCommand;
    std::unique_ptr<remote::Command> FGetTouchCommand;
    std::unique_ptr<remote::Command> FGetTouchNaamVersieCommand;
    std::unique_ptr<remote::Command> FGetFileTouchCommand;
    std::unique_ptr<remote::Command> FGetServerDataCommand;
    std::unique_ptr<remote::Command> FGetServerDataNaamVersieCommand;
    std::unique_ptr<remote::Command> FGetFileServerDataCommand;
    std::unique_ptr<remote::Command> FPutFileCommand;
    std::unique_ptr<remote::Command> FPutFileMobielCommand;
    std::unique_ptr<remote::Command> FPutFileTouchCommand;
};

} // namespace projectsync
