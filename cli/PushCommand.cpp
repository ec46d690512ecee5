/*
 * Push's part of a sync. Before connecting it requires the project folder under LocalDir, then
 * uploads that project.
 */
#include "cli/PushCommand.h"

#include "project/sync/ProjectUpload.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString PushCommand::name() const
{
    return u"push"_s;
}

QString PushCommand::usage() const
{
    return u"  nxproject push PROJECT [--http] [--settings FILE] [--local-dir DIR]\n"
           "      sends every file of LocalDir/PROJECT and of its configurations to the server and\n"
           "      records the versions the server reports\n"_s;
}

QString PushCommand::doing() const
{
    return u"push"_s;
}

// A project folder that is not there has nothing to send: that is a mistake worth saying.
void PushCommand::check(const QString &localDir, const QString &projectId) const
{
    // The path is LocalDir/PROJECT, e.g. localDir "/data" and projectId "P1" check "/data/P1".
    if (!QFileInfo(localDir + u'/' + projectId).isDir())
        throw Error(u"there is no project folder %1/%2 to push"_s.arg(localDir, projectId));
}

void PushCommand::transfer(remote::Connection &connection, const QString &localDir, const QString &projectId,
                           projectsync::TransferObserver &observer) const
{
    // The upload object is a temporary: nothing of it outlives run(), and its progress goes to
    // observer.
    projectsync::ProjectUpload(connection, localDir, &observer).run(projectId);
}
