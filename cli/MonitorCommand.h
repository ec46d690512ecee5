#pragma once

#include "cli/Command.h"

// "monitor [PROJECT] [--host HOST] [--port PORT] [--json] [--count N]": the bus telegrams as they
// arrive, one line each, with the member's name from the project's Members.xml in LocalDir.
class MonitorCommand : public Command
{
public:
    using Command::Command;
    QString name() const override;
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;
};
