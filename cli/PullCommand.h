#pragma once

#include "cli/SyncCommand.h"

// "pull PROJECT": brings the local copy of a project up to date with the server.
class PullCommand : public SyncCommand
{
public:
    using SyncCommand::SyncCommand;
    QString name() const override;
    QString usage() const override;

protected:
    QString doing() const override;
    void check(const QString &localDir, const QString &projectId) const override;
    void transfer(remote::Connection &connection, const QString &localDir, const QString &projectId,
                  projectsync::TransferObserver &observer) const override;
};
