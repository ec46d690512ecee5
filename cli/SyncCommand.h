#pragma once

#include "cli/Command.h"

#include "project/sync/TransferObserver.h"

#include "remote/Connection.h"

// What pull and push share: "PROJECT [--http] [--settings FILE] [--local-dir DIR]". The server's
// address comes from nxs.ini (beside the program unless --settings names another), over TCP unless
// --http; the projects live in "LocalDir" beside the program unless --local-dir names another.
// A failure is added to the project's error list log "Sync" and reported in one line that names
// the transfer, the address, the file and the reason. An nxs.ini with a password that other users
// can read is warned about.
class SyncCommand : public Command
{
public:
    using Command::Command;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;

protected:
    // "pulling" or "pushing", for messages.
    virtual QString doing() const = 0;
    // Gets localDir ready for the transfer (pull creates it).
    virtual void prepare(const QString &localDir, const QString &projectId) const = 0;
    virtual void transfer(remote::Connection &connection, const QString &localDir, const QString &projectId,
                          projectsync::TransferObserver &observer) const = 0;

private:
    void warnIfPasswordShown(const QString &settings) const;
    void logFailure(const QString &projectDir, const QString &message) const;
};
