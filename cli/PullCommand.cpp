#include "cli/PullCommand.h"

#include "project/sync/ProjectDownload.h"
#include "project/sync/SafeName.h"

#include <QDir>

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

// LocalDir is made when missing, and the project folder too, so that a failure finds its log folder.
void PullCommand::prepare(const QString &localDir, const QString &projectId) const
{
    projectsync::SafeName::check(projectId, u"project ID"_s);
    if (!QDir().mkpath(localDir))
        throw Error(u"cannot create the folder %1"_s.arg(localDir));
    QDir().mkdir(localDir + u'/' + projectId);
}

void PullCommand::transfer(remote::Connection &connection, const QString &localDir, const QString &projectId,
                           projectsync::TransferObserver &observer) const
{
    projectsync::ProjectDownload(connection, localDir, &observer).run(projectId);
}
