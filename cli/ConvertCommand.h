#pragma once

#include "cli/Command.h"

// "convert FILE --encoding utf8|ansi -o OUT": rewrites a data packet in the chosen encoding.
class ConvertCommand : public Command
{
public:
    using Command::Command;
    QString name() const override;
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;
};
