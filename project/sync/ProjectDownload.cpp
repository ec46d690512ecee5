#include "project/sync/ProjectDownload.h"

#include "project/sync/ConfigurationNames.h"
#include "project/sync/ConnectionCloser.h"
#include "project/sync/CopyDataStream.h"
#include "project/sync/EarlyWriteback.h"
#include "project/sync/FileNames.h"
#include "project/sync/SafeName.h"
#include "project/sync/TransferError.h"
#include "project/sync/WriteErrorText.h"

#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace projectsync {

namespace {

// Creates one folder level; one that exists already, or cannot be made, is left to the first file
// written there to report.
void makeDir(const QString &path)
{
    QDir().mkdir(path);
}

// More configurations than any project has: a count beyond it is a server's fault, and trying them
// all would keep the download busy for hours.
constexpr qint32 kMaxConfigurations = 1000;

} // namespace

ProjectDownload::ProjectDownload(remote::Connection &connection, QString localDir, TransferObserver *observer)
    : m_connection(connection), m_localDir(std::move(localDir)), m_observer(observer)
{
}

void ProjectDownload::run(const QString &ProjectID)
{
    SafeName::check(ProjectID, u"project ID"_s);
    m_serverKnowsProject = false;
    const ConnectionCloser closer(m_connection);
    m_connection.open();
    TServerMethods1Client proxy(&m_connection, false);
    m_projectDir = m_localDir + u'/' + ProjectID;
    makeDir(m_projectDir);
    IniFile versions(m_projectDir + u"/version.ini"_s);

    projectFiles(proxy, versions, ProjectID);
    QString Naam;
    qint32 Versie = 0;
    configurations(proxy, versions, ProjectID, false, Naam, Versie);
    configurations(proxy, versions, ProjectID, true, Naam, Versie);
    serverData(proxy, ProjectID, Versie);
    // The server-data calls report no name; the last configuration name is the key at hand. Without
    // any configuration there is no name, and an INI entry cannot be written without a key.
    if (!Naam.isEmpty())
        versions.writeInteger(u"serverdata"_s, Naam, Versie);
}

// The versions of the files fetched go to version.ini together once the group is done, or has
// failed: each rewrite of version.ini is synced to disk, which costs more than a small file.
// Only files already in place are recorded, so an interrupted pull never records one that is not.
void ProjectDownload::projectFiles(TServerMethods1Client &proxy, IniFile &versions, const QString &ProjectID)
{
    QList<std::pair<QString, QString>> fetched;
    try {
        for (qint32 nr = 0; nr < FileNames::kProjectFileCount; ++nr) {
            const QString name = FileNames::ProjectFileName(nr);
            const qint32 local = versions.readInteger(u"version"_s, name, -1);
            const qint32 server = proxy.FileVersion(ProjectID, nr);
            m_serverKnowsProject = m_serverKnowsProject || server >= 0;
            if (local >= server) {
                // A negative server version stands for a file the server does not have.
                if (m_observer)
                    m_observer->fileFinished(name,
                                             server < 0 ? TransferObserver::Outcome::Absent
                                                        : TransferObserver::Outcome::UpToDate,
                                             0);
                continue;
            }
            if (receive(proxy.GetFile(ProjectID, nr), name))
                fetched.append({name, QString::number(server)});
        }
    } catch (const Error &) {
        try {
            versions.writeStrings(u"version"_s, fetched);
        } catch (const Error &error) {
            // The failure that ended the transfer is the one to report; files whose versions are
            // missing are only fetched again.
            Logger::Send(error.message());
        }
        throw;
    }
    versions.writeStrings(u"version"_s, fetched);
}

void ProjectDownload::configurations(TServerMethods1Client &proxy, IniFile &versions,
                                     const QString &ProjectID, bool touch, QString &Naam, qint32 &Versie)
{
    const QString group = touch ? u"Touch"_s : u"Mobiel"_s;
    const qint32 count = touch ? proxy.GetTouch(ProjectID) : proxy.GetMobiel(ProjectID);
    const QString what = touch ? u"touch-screen configuration"_s : u"mobile-app configuration"_s;
    if (count > kMaxConfigurations)
        throw TransferError(
            u"the server reports %1 %2s of project %3; more than %4 cannot be right"_s.arg(count)
                .arg(what, ProjectID)
                .arg(kMaxConfigurations));
    if (count <= 0)
        return;
    m_serverKnowsProject = true;
    ConfigurationNames names(what + u" name"_s);
    makeDir(m_projectDir + u'/' + group);
    const qint32 files = touch ? FileNames::kTouchFileCount : FileNames::kMobielFileCount;
    for (qint32 nr = 0; nr < count; ++nr) {
        if (touch)
            proxy.GetTouchNaamVersie(ProjectID, nr, Naam, Versie);
        else
            proxy.GetMobielNaamVersie(ProjectID, nr, Naam, Versie);
        names.take(Naam);
        const QString folder = group + u'/' + Naam;
        makeDir(m_projectDir + u'/' + folder);
        for (qint32 fileNr = 0; fileNr < files; ++fileNr) {
            const QString name =
                folder + u'/' +
                (touch ? FileNames::TouchFileName(fileNr) : FileNames::MobielFileName(fileNr));
            receive(touch ? proxy.GetFileTouch(ProjectID, Naam, fileNr)
                          : proxy.GetFileMobiel(ProjectID, Naam, fileNr),
                    name);
        }
        versions.writeInteger(touch ? u"touch"_s : u"mobiel"_s, Naam, Versie);
    }
}

void ProjectDownload::serverData(TServerMethods1Client &proxy, const QString &ProjectID, qint32 &Versie)
{
    for (qint32 nr = 0; nr < FileNames::kServerDataFileCount; ++nr) {
        proxy.GetServerDataNaamVersie(ProjectID, nr, Versie);
        remote::StreamPtr stream = proxy.GetFileServerData(ProjectID, nr);
        if (stream) {
            m_serverKnowsProject = true;
            makeDir(m_projectDir + u"/ServerData"_s);
        }
        receive(std::move(stream), u"ServerData/"_s + FileNames::ServerDataFileName(nr));
    }
}

bool ProjectDownload::receive(remote::StreamPtr stream, const QString &name)
{
    if (!stream) {
        if (m_observer)
            m_observer->fileFinished(name, TransferObserver::Outcome::Absent, 0);
        return false;
    }
    if (m_observer)
        m_observer->fileStarted(name);
    QSaveFile file(m_projectDir + u'/' + name);
    // Unbuffered: each block goes to the system as it comes, so a full disk shows at the block that
    // met it, with the system's reason still at hand.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        throw TransferError(u"cannot write %1: %2"_s.arg(
            file.fileName(), WriteErrorText::describe(error, file.errorString())));
    }
    qint64 received = 0;
    EarlyWriteback writeback(file);
    CopyDataStream(*stream, file, [&](qint64 bytes) {
        received = bytes;
        writeback.written(bytes);
        if (m_observer)
            m_observer->bytesDone(bytes);
    });
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        throw TransferError(u"cannot write %1: %2"_s.arg(
            file.fileName(), WriteErrorText::describe(error, file.errorString())));
    }
    if (m_observer)
        m_observer->fileFinished(name, TransferObserver::Outcome::Fetched, received);
    return true;
}

} // namespace projectsync
