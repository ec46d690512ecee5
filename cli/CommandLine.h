#pragma once

#include "cli/Command.h"

#include <memory>
#include <vector>

// The nxproject command line: finds the command its first argument names and runs it, with its
// output and error streams given so that tests can read both.
class CommandLine
{
public:
    CommandLine(QTextStream &out, QTextStream &err);
    ~CommandLine();

    // arguments include the program name; returns the exit code (0 done, 1 failed, 2 bad usage).
    int run(const QStringList &arguments);

private:
    int usage(const QString &problem);

    QTextStream &m_out;
    QTextStream &m_err;
    std::vector<std::unique_ptr<Command>> m_commands;
};
