/*
 * Pushes one local project folder to the server over a connection that is opened for the push and
 * closed on every exit. Before the connection opens, run checks the project ID and, when the
 * folder exists, that version.ini can be rewritten and that every configuration folder name is
 * acceptable. The project files are sent first, then the mobile-app and touch-screen configuration
 * folders. After each project file and each configuration folder, the version the server then
 * reports is written into version.ini.
 */
#include "project/sync/ProjectUpload.h"

#include "project/sync/ConfigurationNames.h"
#include "project/sync/ConnectionCloser.h"
#include "project/sync/FileNames.h"
#include "project/sync/SafeName.h"
#include "project/sync/TransferError.h"

#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace projectsync {

ProjectUpload::ProjectUpload(remote::Connection &connection, QString localDir, TransferObserver *observer)
    : m_connection(connection), m_localDir(std::move(localDir)), m_observer(observer)
{
}

void ProjectUpload::run(const QString &ProjectID)
{
    SafeName::check(ProjectID, u"project ID"_s);
    m_projectDir = m_localDir + u'/' + ProjectID;
    // A missing project folder skips these checks; it then has no configuration folders and no
    // project files to send.
    if (QFileInfo(m_projectDir).isDir()) {
        checkRecordable();
        for (const bool touch : {false, true}) {
            ConfigurationNames names(touch ? u"touch-screen configuration name"_s
                                           : u"mobile-app configuration name"_s);
            for (const QString &name : configurationFolders(touch))
                names.take(name);
        }
    }
    // Declared before open, so close runs even when open itself throws.
    const ConnectionCloser closer(m_connection);
    m_connection.open();
    TServerMethods1Client proxy(&m_connection, false);
    IniFile versions(m_projectDir + u"/version.ini"_s);

    projectFiles(proxy, versions, ProjectID);
    qint32 Versie = 0;
    configurations(proxy, versions, ProjectID, false, Versie);
    configurations(proxy, versions, ProjectID, true, Versie);
}

void ProjectUpload::projectFiles(TServerMethods1Client &proxy, IniFile &versions, const QString &ProjectID)
{
    for (qint32 nr = 0; nr < FileNames::kProjectFileCount; ++nr) {
        const QString name = FileNames::ProjectFileName(nr);
        // A file absent locally is skipped without an observer report.
        if (!QFileInfo(m_projectDir + u'/' + name).isFile())
            continue;
        send(name, [&](QIODevice *stream) { proxy.PutFile(ProjectID, nr, stream); });
        // Recorded for each file right after it is stored, so a failure later in the loop leaves
        // the earlier versions recorded.
        versions.writeInteger(u"version"_s, name, proxy.FileVersion(ProjectID, nr));
    }
}

void ProjectUpload::configurations(TServerMethods1Client &proxy, IniFile &versions, const QString &ProjectID,
                                   bool touch, qint32 &Versie)
{
    const QString group = touch ? u"Touch"_s : u"Mobiel"_s;
    const QStringList folders = configurationFolders(touch);
    ConfigurationNames names(touch ? u"touch-screen configuration name"_s
                                   : u"mobile-app configuration name"_s);
    const qint32 files = touch ? FileNames::kTouchFileCount : FileNames::kMobielFileCount;
    // The position is the folder's index in name order: folders "Hal" and "Keuken" are
    // configurations 0 and 1.
    for (qint32 position = 0; position < folders.size(); ++position) {
        // A copy, because the server's answer below overwrites it; the send lambda captures it by
        // reference but runs before that.
        QString Naam = folders[position];
        for (qint32 fileNr = 0; fileNr < files; ++fileNr) {
            const QString name =
                group + u'/' + Naam + u'/' +
                (touch ? FileNames::TouchFileName(fileNr) : FileNames::MobielFileName(fileNr));
            if (!QFileInfo(m_projectDir + u'/' + name).isFile())
                continue;
            send(name, [&](QIODevice *stream) {
                if (touch)
                    proxy.PutFileTouch(ProjectID, Naam, fileNr, stream);
                else
                    proxy.PutFileMobiel(ProjectID, Naam, fileNr, stream);
            });
        }
        if (touch)
            proxy.GetTouchNaamVersie(ProjectID, position, Naam, Versie);
        else
            proxy.GetMobielNaamVersie(ProjectID, position, Naam, Versie);
        // The server's name becomes a key of version.ini: a line break in it would forge entries.
        names.take(Naam);
        // The key is the name the server gave for this position, not the folder name.
        versions.writeInteger(touch ? u"touch"_s : u"mobiel"_s, Naam, Versie);
    }
}

QStringList ProjectUpload::configurationFolders(bool touch) const
{
    // Hidden and system folders are listed too, so none escapes the name checks or the upload.
    return QDir(m_projectDir + (touch ? u"/Touch"_s : u"/Mobiel"_s))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// What is sent is recorded in version.ini, which is replaced through a new file in the project
// folder: a push that could not record it would leave the server ahead of the local versions.
void ProjectUpload::checkRecordable() const
{
    // A temporary file in the project folder, removed when the probe goes out of scope, shows that
    // new files can be created there.
    QTemporaryFile probe(m_projectDir + u"/.version.ini.XXXXXX"_s);
    if (!probe.open())
        throw TransferError(
            u"nothing was sent: the versions of what is sent cannot be recorded, as the folder %1 takes no new file (%2)"_s
                .arg(m_projectDir, probe.errorString()));
    QFile versions(m_projectDir + u"/version.ini"_s);
    // Opened for append, so the check leaves the content untouched; a version.ini that does not
    // exist yet needs only the folder probe.
    if (versions.exists() &&
        (!QFileInfo(versions).isFile() || !versions.open(QIODevice::WriteOnly | QIODevice::Append)))
        throw TransferError(
            u"nothing was sent: the versions of what is sent cannot be recorded in %1, which cannot be written"_s
                .arg(versions.fileName()));
}

void ProjectUpload::send(const QString &name, const std::function<void(QIODevice *)> &call)
{
    QFile file(m_projectDir + u'/' + name);
    // Opened before fileStarted, so an unreadable file throws without a start being reported.
    if (!file.open(QIODevice::ReadOnly))
        throw TransferError(u"cannot read %1: %2"_s.arg(file.fileName(), file.errorString()));
    if (m_observer)
        m_observer->fileStarted(name);
    call(&file);
    // The size reported is the file's size on disk, not a count of what the call read.
    if (m_observer)
        m_observer->fileFinished(name, TransferObserver::Outcome::Sent, file.size());
}

} // namespace projectsync
