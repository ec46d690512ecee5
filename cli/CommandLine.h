#pragma once

#include "cli/Command.h"

#include <memory>
#include <vector>

// The nxproject command line: finds the command its first argument names and runs it, with its
// output and error streams given so that tests can read both. "help [COMMAND]", "--help" and "-h"
// (also after a command) print the usage on the output stream, "--version" the version.
class CommandLine
{
public:
    CommandLine(QTextStream &out, QTextStream &err);
    ~CommandLine();

    // arguments include the program name; returns the exit code (0 done, 1 failed, 2 bad usage).
    int run(const QStringList &arguments);

private:
    // Every command's usage, or only that of the one given.
    QString usageText(const Command *only) const;
    int usage(const QString &problem);
    // Prints the usage of every command, or of the one named, and exits 0.
    int help(const QString &commandName);
    Command *find(const QString &name) const;

    QTextStream &m_out;
    QTextStream &m_err;
    std::vector<std::unique_ptr<Command>> m_commands;
};
