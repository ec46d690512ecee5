#pragma once

#include "cli/Command.h"

// "check FILE --table NAME": loads a file into that project table as the program does and reports
// what keeps it from loading.
class CheckCommand : public Command
{
public:
    using Command::Command;
    QString name() const override;
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;
};
