/*
 * Turns each public method into one synchronous remote call. Through command(), each method's
 * command is created on first use, named "TServerMethods1.<method>" and prepared with a fixed list
 * of parameter definitions. The method then sets its inputs by position, runs executeUpdate, and
 * reads in-out values or the result back from the same positions. Four private helpers carry the
 * call shapes that the Mobiel, Touch and put methods share. The instance-owner flag given at
 * construction goes with every stream that is set or read, and the commands live in unique_ptr
 * fields until the proxy is destroyed.
 */
#include "project/sync/TServerMethods1Client.h"

#include "remote/CommandError.h"

using namespace Qt::StringLiterals;
using remote::DataType;
using remote::Direction;
using remote::ParameterDef;

namespace projectsync {

namespace {

// Joined with a method name, this gives the command text that Command::prepare splits at its only
// full stop into class and method, e.g. "TServerMethods1.GetFile".
const QString kClassPrefix = u"TServerMethods1."_s;

// A definition's place in a method's list is the index later used with parameter(). Input and
// InOut parameters are sent; InOut and Result parameters are read back after the call.
constexpr ParameterDef kText{DataType::Text, Direction::Input};
constexpr ParameterDef kInteger{DataType::Integer, Direction::Input};
constexpr ParameterDef kStream{DataType::Stream, Direction::Input};
constexpr ParameterDef kInOutText{DataType::Text, Direction::InOut};
constexpr ParameterDef kInOutInteger{DataType::Integer, Direction::InOut};
constexpr ParameterDef kTextResult{DataType::Text, Direction::Result};
constexpr ParameterDef kIntegerResult{DataType::Integer, Direction::Result};
constexpr ParameterDef kStreamResult{DataType::Stream, Direction::Result};

} // namespace

// Delegates with ownership on, so the commands take over every stream passed in or handed back.
TServerMethods1Client::TServerMethods1Client(remote::Connection *ADBXConnection)
    : TServerMethods1Client(ADBXConnection, true)
{
}

TServerMethods1Client::TServerMethods1Client(remote::Connection *ADBXConnection, bool AInstanceOwner)
    : m_connection(ADBXConnection), m_instanceOwner(AInstanceOwner)
{
    // Checked here because command() uses m_connection without any test.
    if (!m_connection)
        throw remote::CommandError(u"a TServerMethods1 client needs a connection"_s);
}

TServerMethods1Client::~TServerMethods1Client() = default;

// Counts the fields that hold a command. It is 0 right after construction and grows by one on each
// distinct method's first call: GetProjects twice plus GetFile once gives 2, with 15 at most.
int TServerMethods1Client::commandCount() const
{
    int count = 0;
    for (const auto *field :
         {&FGetProjectsCommand, &FFileVersionCommand, &FGetFileCommand, &FGetMobielCommand,
          &FGetMobielNaamVersieCommand, &FGetFileMobielCommand, &FGetTouchCommand,
          &FGetTouchNaamVersieCommand, &FGetFileTouchCommand, &FGetServerDataCommand,
          &FGetServerDataNaamVersieCommand, &FGetFileServerDataCommand, &FPutFileCommand,
          &FPutFileMobielCommand, &FPutFileTouchCommand})
        count += *field ? 1 : 0;
    return count;
}

// The parameter list is used only when the field is empty, so each field must always be paired
// with the same method and list.
remote::Command &TServerMethods1Client::command(std::unique_ptr<remote::Command> &field,
                                                const QString &method, const QList<ParameterDef> &parameters)
{
    if (!field) {
        auto created = m_connection->createCommand();
        created->setCommandType(remote::Command::kServerMethodType);
        created->setText(kClassPrefix + method);
        // If prepare throws, the new command is dropped and the field stays empty, so the next
        // call tries again from scratch.
        created->prepare(parameters);
        // Stored only after a successful prepare, so a field never holds an unprepared command.
        field = std::move(created);
    }
    return *field;
}

QString TServerMethods1Client::GetProjects()
{
    // The single Text result sits at position 0. With one read-back value that is not a stream,
    // executeUpdate sends no stream-result request.
    remote::Command &cmd = command(FGetProjectsCommand, u"GetProjects"_s, {kTextResult});
    cmd.executeUpdate();
    return cmd.parameter(0).text();
}

qint32 TServerMethods1Client::FileVersion(const QString &ProjectID, qint32 FileNr)
{
    // Positions 0 and 1 are sent, and the Integer result comes back at position 2.
    remote::Command &cmd = command(FFileVersionCommand, u"FileVersion"_s, {kText, kInteger, kIntegerResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInteger(FileNr);
    cmd.executeUpdate();
    return cmd.parameter(2).integer();
}

remote::StreamPtr TServerMethods1Client::GetFile(const QString &ProjectID, qint32 FileNr)
{
    // The only read-back value is a stream, so executeUpdate marks the request as a stream result.
    remote::Command &cmd = command(FGetFileCommand, u"GetFile"_s, {kText, kInteger, kStreamResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInteger(FileNr);
    cmd.executeUpdate();
    // Who owns the returned stream follows m_instanceOwner: with it on, the command keeps it.
    return cmd.parameter(2).stream(m_instanceOwner);
}

// Shared by GetMobiel, GetTouch and GetServerData: one text in and an integer result at position
// 1.
qint32 TServerMethods1Client::countCall(std::unique_ptr<remote::Command> &field, const QString &method,
                                        const QString &ProjectID)
{
    remote::Command &cmd = command(field, method, {kText, kIntegerResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.executeUpdate();
    return cmd.parameter(1).integer();
}

// Shared by GetMobielNaamVersie and GetTouchNaamVersie. Naam and Versie are sent with the caller's
// values and then overwritten with the server's.
void TServerMethods1Client::naamVersieCall(std::unique_ptr<remote::Command> &field, const QString &method,
                                           const QString &ProjectID, qint32 nr, QString &Naam, qint32 &Versie)
{
    remote::Command &cmd = command(field, method, {kText, kInteger, kInOutText, kInOutInteger});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInteger(nr);
    cmd.parameter(2).setText(Naam);
    cmd.parameter(3).setInteger(Versie);
    cmd.executeUpdate();
    // Assigned only after executeUpdate returns. If the call throws, the caller's Naam and Versie
    // keep their old values.
    Naam = cmd.parameter(2).text();
    Versie = cmd.parameter(3).integer();
}

// Shared by GetFileMobiel and GetFileTouch: two texts and a file number in, a stream result at
// position 3.
remote::StreamPtr TServerMethods1Client::configurationFileCall(std::unique_ptr<remote::Command> &field,
                                                               const QString &method,
                                                               const QString &ProjectID, const QString &Naam,
                                                               qint32 fileNr)
{
    remote::Command &cmd = command(field, method, {kText, kText, kInteger, kStreamResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setText(Naam);
    cmd.parameter(2).setInteger(fileNr);
    cmd.executeUpdate();
    return cmd.parameter(3).stream(m_instanceOwner);
}

// Shared by PutFileMobiel and PutFileTouch. Nothing is read back, so the reply must carry zero
// values or executeUpdate throws.
void TServerMethods1Client::putConfigurationFileCall(std::unique_ptr<remote::Command> &field,
                                                     const QString &method, const QString &ProjectID,
                                                     const QString &Naam, qint32 fileNr, QIODevice *stream)
{
    remote::Command &cmd = command(field, method, {kText, kText, kInteger, kStream});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setText(Naam);
    cmd.parameter(2).setInteger(fileNr);
    // With m_instanceOwner on, the command takes the caller's stream; with it off, the caller
    // still owns it.
    cmd.parameter(3).setStream(stream, m_instanceOwner);
    cmd.executeUpdate();
}

qint32 TServerMethods1Client::GetMobiel(const QString &ProjectID)
{
    return countCall(FGetMobielCommand, u"GetMobiel"_s, ProjectID);
}

void TServerMethods1Client::GetMobielNaamVersie(const QString &ProjectID, qint32 MobielNr, QString &Naam,
                                                qint32 &Versie)
{
    naamVersieCall(FGetMobielNaamVersieCommand, u"GetMobielNaamVersie"_s, ProjectID, MobielNr, Naam, Versie);
}

remote::StreamPtr TServerMethods1Client::GetFileMobiel(const QString &ProjectID, const QString &Naam,
                                                       qint32 MobielFileNr)
{
    return configurationFileCall(FGetFileMobielCommand, u"GetFileMobiel"_s, ProjectID, Naam, MobielFileNr);
}

qint32 TServerMethods1Client::GetTouch(const QString &ProjectID)
{
    return countCall(FGetTouchCommand, u"GetTouch"_s, ProjectID);
}

void TServerMethods1Client::GetTouchNaamVersie(const QString &ProjectID, qint32 TouchNr, QString &Naam,
                                               qint32 &Versie)
{
    naamVersieCall(FGetTouchNaamVersieCommand, u"GetTouchNaamVersie"_s, ProjectID, TouchNr, Naam, Versie);
}

remote::StreamPtr TServerMethods1Client::GetFileTouch(const QString &ProjectID, const QString &Naam,
                                                      qint32 TouchFileNr)
{
    return configurationFileCall(FGetFileTouchCommand, u"GetFileTouch"_s, ProjectID, Naam, TouchFileNr);
}

qint32 TServerMethods1Client::GetServerData(const QString &ProjectID)
{
    return countCall(FGetServerDataCommand, u"GetServerData"_s, ProjectID);
}

// Has no Naam, only an in-out Versie at position 2, so it cannot go through naamVersieCall.
void TServerMethods1Client::GetServerDataNaamVersie(const QString &ProjectID, qint32 ServerDataNr,
                                                    qint32 &Versie)
{
    remote::Command &cmd = command(FGetServerDataNaamVersieCommand, u"GetServerDataNaamVersie"_s,
                                   {kText, kInteger, kInOutInteger});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInteger(ServerDataNr);
    cmd.parameter(2).setInteger(Versie);
    cmd.executeUpdate();
    Versie = cmd.parameter(2).integer();
}

// Same shape as GetFile but with its own command, so the two methods never share prepared
// parameters.
remote::StreamPtr TServerMethods1Client::GetFileServerData(const QString &ProjectID, qint32 ServerDataFileNr)
{
    remote::Command &cmd =
        command(FGetFileServerDataCommand, u"GetFileServerData"_s, {kText, kInteger, kStreamResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInteger(ServerDataFileNr);
    cmd.executeUpdate();
    return cmd.parameter(2).stream(m_instanceOwner);
}

// The stream is position 2 and no value is read back.
void TServerMethods1Client::PutFile(const QString &ProjectID, qint32 FileNr, QIODevice *FileStream)
{
    remote::Command &cmd = command(FPutFileCommand, u"PutFile"_s, {kText, kInteger, kStream});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInteger(FileNr);
    cmd.parameter(2).setStream(FileStream, m_instanceOwner);
    cmd.executeUpdate();
}

void TServerMethods1Client::PutFileMobiel(const QString &ProjectID, const QString &Naam, qint32 FileNr,
                                          QIODevice *FileStream)
{
    putConfigurationFileCall(FPutFileMobielCommand, u"PutFileMobiel"_s, ProjectID, Naam, FileNr, FileStream);
}

void TServerMethods1Client::PutFileTouch(const QString &ProjectID, const QString &Naam, qint32 FileNr,
                                         QIODevice *FileStream)
{
    putConfigurationFileCall(FPutFileTouchCommand, u"PutFileTouch"_s, ProjectID, Naam, FileNr, FileStream);
}

} // namespace projectsync
