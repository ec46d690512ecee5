// nxproject's command line run inside the test's process, with its exit code and what it printed.
#pragma once

#include "cli/CommandLine.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

struct CommandOutcome
{
    int code = 0;
    QString out;
    QString err;
};

// Runs "nxproject ARGUMENTS".
inline CommandOutcome runCommandLine(const QStringList &arguments)
{
    CommandOutcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = CommandLine(out, err).run(QStringList{QStringLiteral("nxproject")} + arguments);
    return outcome;
}
