/*
 * Pull's part of a sync. It checks nothing before connecting, then downloads into LocalDir. When
 * the server turns out not to know the project, the folders this call created are removed again.
 */
#include "cli/PullCommand.h"

#include "project/sync/ProjectDownload.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString PullCommand::name() const
{
    return u"pull"_s;
}

QString PullCommand::usage() const
{
    return u"  nxproject pull PROJECT [--http] [--settings FILE] [--local-dir DIR]\n"
           "      fetches the project's files that are newer on the server, its mobile-app and\n"
           "      touch-screen configurations and its server data into LocalDir/PROJECT\n"_s;
}

QString PullCommand::doing() const
{
    return u"pull"_s;
}

// Pull needs nothing local beforehand: a missing LocalDir or project folder is made during
// transfer.
void PullCommand::check(const QString &, const QString &) const {}

// LocalDir is made when missing. A project the server does not know is no project: the folders
// made for it go again.
void PullCommand::transfer(remote::Connection &connection, const QString &localDir, const QString &projectId,
                           projectsync::TransferObserver &observer) const
{
    // Both existence checks come before mkpath and the download, so that cleanup removes only
    // folders this call created.
    const bool hadLocalDir = QFileInfo(localDir).isDir();
    const QString projectDir = localDir + u'/' + projectId;
    const bool hadProjectDir = QFileInfo(projectDir).isDir();
    if (!QDir().mkpath(localDir))
        throw Error(u"cannot create the folder %1"_s.arg(localDir));
    projectsync::ProjectDownload download(connection, localDir, &observer);
    download.run(projectId);
    if (download.serverKnowsProject())
        return;
    // QDir::rmdir removes only empty folders, so a folder that already holds files is left alone.
    if (!hadProjectDir)
        QDir().rmdir(projectDir);
    if (!hadLocalDir)
        QDir().rmdir(localDir);
    // Reached only after cleanup, so the failure reports an unknown project rather than a broken
    // transfer.
    throw Error(u"the server has no project %1"_s.arg(projectId));
}
