#pragma once

#include "cli/Command.h"

class ClientTable;

// "project DIR --table NAME [--json]": loads a project folder as the program does and prints every
// record of one project table with all its fields, stored and derived. A rule that fails on a record
// does not stop the listing: that record carries the rule's message.
class ProjectCommand : public Command
{
public:
    using Command::Command;
    QString name() const override;
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;

private:
    void printText(ClientTable &table, const QString &dir);
    void printJson(ClientTable &table);
};
