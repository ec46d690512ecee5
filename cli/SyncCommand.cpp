#include "cli/SyncCommand.h"

#include "cli/ServerOptions.h"
#include "cli/SyncProgress.h"
#include "cli/TerminalText.h"

#include "project/errorlog/ErrorListLog.h"
#include "project/sync/ConnectionCloser.h"
#include "project/sync/SafeName.h"

#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"

#include <QCommandLineParser>
#include <QDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

QList<QCommandLineOption> SyncCommand::options() const
{
    return ServerOptions::options() +
           QList<QCommandLineOption>{
               {u"local-dir"_s,
                u"pull, push: the LocalDir folder (default: LocalDir beside nxproject, or in the user's data folder when installed)."_s,
                u"dir"_s}};
}

int SyncCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString projectId = singleArgument(arguments, u"project"_s);
    // A portable copy keeps LocalDir beside itself; an installed one in the user's data folder.
    const QString localDir = QDir::cleanPath(parser.isSet(u"local-dir"_s) ? parser.value(u"local-dir"_s)
                                                                          : programLocations().localDir());
    projectsync::ServerConnection server;
    ServerOptions::configure(server, parser);
    warnIfPasswordShown(ServerOptions::settingsFile(parser));
    const QString address = ServerOptions::address(server);
    SyncProgress progress(m_err, ::isatty(STDERR_FILENO) == 1);
    bool connected = false;
    try {
        projectsync::SafeName::check(projectId, u"project ID"_s);
        check(localDir, projectId);
        // Connected first: a server that cannot be reached, or does not speak the transport, leaves
        // the local folders as they were.
        const projectsync::ConnectionCloser closer(server.SQLConnection1);
        server.SQLConnection1.open();
        connected = true;
        transfer(server.SQLConnection1, localDir, projectId, progress);
    } catch (const Error &error) {
        progress.endLine();
        const QString file =
            progress.currentFile().isEmpty() ? QString() : u" at %1"_s.arg(progress.currentFile());
        QString message =
            u"%1 %2 with %3 failed%4: %5"_s.arg(doing(), projectId, address, file, error.message());
        if (!progress.sentFiles().isEmpty())
            message +=
                u"; the server already has %1 file(s) of this push: %2"_s.arg(progress.sentFiles().size())
                    .arg(progress.sentFiles().join(u", "_s));
        // The server's texts are part of the message: never raw on the terminal or in the log.
        message = TerminalText::escaped(message);
        // The log lives in the project folder; without one (a refused name, nothing to push, no
        // connection) there is none.
        if (connected && projectsync::SafeName::isSafe(projectId) &&
            QFileInfo(localDir + u'/' + projectId).isDir())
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
