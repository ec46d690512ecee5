#include "cli/SyncCommand.h"

#include "cli/SyncProgress.h"

#include "project/errorlog/ErrorListLog.h"
#include "project/sync/SafeName.h"
#include "project/sync/ServerConnection.h"

#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"

#include <QCommandLineParser>
#include <QDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

QList<QCommandLineOption> SyncCommand::options() const
{
    return {
        {u"http"_s, u"pull, push: talk HTTP (REST) instead of TCP."_s},
        {u"settings"_s,
         u"pull, push: the nxs.ini to read (default: beside nxproject, or in the user's settings folder when installed)."_s,
         u"file"_s},
        {u"local-dir"_s,
         u"pull, push: the LocalDir folder (default: LocalDir beside nxproject, or in the user's data folder when installed)."_s,
         u"dir"_s}};
}

int SyncCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString projectId = singleArgument(arguments, u"project"_s);
    // A portable copy keeps nxs.ini and LocalDir beside itself; an installed one in the user's folders.
    const AppLocations locations = programLocations();
    const QString settings = parser.isSet(u"settings"_s)
                                 ? parser.value(u"settings"_s)
                                 : locations.configFile(projectsync::ServerConnection::kSettingsFileName);
    const QString localDir = QDir::cleanPath(
        parser.isSet(u"local-dir"_s) ? parser.value(u"local-dir"_s) : locations.dataDir() + u"/LocalDir"_s);
    const bool http = parser.isSet(u"http"_s);
    if (parser.isSet(u"settings"_s) && !QFileInfo(settings).isFile())
        throw UsageError(u"the settings file %1 does not exist"_s.arg(settings));

    warnIfPasswordShown(settings);
    projectsync::ServerConnection server;
    server.ConnectToDataSnap(settings, !http, false);
    const remote::Connection &connection = server.SQLConnection1;
    const QString address = u"%1:%2 (%3)"_s.arg(connection.param(u"HostName"_s), connection.param(u"Port"_s),
                                                connection.param(u"CommunicationProtocol"_s));
    SyncProgress progress(m_err, ::isatty(STDERR_FILENO) == 1);
    try {
        prepare(localDir, projectId);
        transfer(server.SQLConnection1, localDir, projectId, progress);
    } catch (const Error &error) {
        progress.endLine();
        const QString file =
            progress.currentFile().isEmpty() ? QString() : u" at %1"_s.arg(progress.currentFile());
        const QString message =
            u"%1 %2 with %3 failed%4: %5"_s.arg(doing(), projectId, address, file, error.message());
        // The log lives in the project folder; without one (a refused name, nothing to push) there is none.
        if (projectsync::SafeName::isSafe(projectId) && QFileInfo(localDir + u'/' + projectId).isDir())
            logFailure(localDir + u'/' + projectId, message);
        throw Error(message);
    }
    progress.endLine();
    m_out << u"%1 %2 with %3: %4\n"_s.arg(doing(), projectId, address, progress.summary());
    m_out.flush();
    return 0;
}

// A password kept in a file that other users may read is theirs too.
void SyncCommand::warnIfPasswordShown(const QString &settings) const
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
    if (!(QFileInfo(settings).permissions() & others) ||
        IniFile(settings).readString(u"DataSnap"_s, u"DSAuthPassword"_s, QString()).isEmpty())
        return;
    m_err << u"warning: %1 holds a password (DSAuthPassword) and other users can read it; chmod 600 %1\n"_s
                 .arg(settings);
    m_err.flush();
}

void SyncCommand::logFailure(const QString &projectDir, const QString &message) const
{
    QStringList lines;
    QString fileName;
    errorlog::ErrorListLog log(lines, fileName);
    try {
        log.SetErrorListFileName(projectDir, u"Sync"_s);
    } catch (const Error &error) {
        // An unreadable log of today must not hide the failure itself; the new line still goes in.
        Logger::Send(error.message());
    }
    log.AddErrorList(message);
}
