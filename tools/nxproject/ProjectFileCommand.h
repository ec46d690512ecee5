#pragma once

#include <QStringList>
#include <QTextStream>

// The nxproject command line: "show FILE [--json]", "check FILE --table NAME",
// "convert FILE --encoding utf8|ansi -o OUT".
// Runs one command with its output and error streams given, so tests can read both.
class ProjectFileCommand
{
public:
    ProjectFileCommand(QTextStream &out, QTextStream &err);

    // arguments include the program name; returns the exit code (0 done, 1 failed, 2 bad usage).
    int run(const QStringList &arguments);

private:
    int show(const QString &file, bool json);
    int convert(const QString &file, const QString &encoding, const QString &output);
    int check(const QString &file, const QString &tableName);
    int usage(const QString &problem);

    QTextStream &m_out;
    QTextStream &m_err;
};
