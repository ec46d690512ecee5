#pragma once

#include "cli/Command.h"

#include "project/sync/TransferObserver.h"

#include "remote/Connection.h"

// What pull and push share: "PROJECT [--http] [--settings FILE] [--local-dir DIR]". The server's
// address comes from nxs.ini (ServerOptions); the projects live in "LocalDir" beside the program
// unless --local-dir names another. The connection is opened before anything local is touched. A
// failure is reported in one line that names the transfer, the address, the file, the reason and
// the files a push had already sent, with control characters escaped; once connected, it is also
// added to the project's error list log "Sync". An nxs.ini with a password that other users can
// read is warned about.
class SyncCommand : public Command
{
public:
    using Command::Command;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;

protected:
    // "pull" or "push": the first word of the summary and of the failure message.
    virtual QString doing() const = 0;
    // What can be checked before connecting; throws when the transfer cannot go ahead.
    virtual void check(const QString &localDir, const QString &projectId) const = 0;
    virtual void transfer(remote::Connection &connection, const QString &localDir, const QString &projectId,
                          projectsync::TransferObserver &observer) const = 0;

private:
    void warnIfPasswordShown(const QString &settings) const;
    void logFailure(const QString &projectDir, const QString &message) const;
};
