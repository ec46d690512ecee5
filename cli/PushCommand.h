#pragma once

#include "cli/SyncCommand.h"

// "push PROJECT": stores the local copy of a project on the server.
class PushCommand : public SyncCommand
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
