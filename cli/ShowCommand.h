#pragma once

#include "cli/Command.h"

class ClientTable;

// "show FILE [--json]": the fields and records of a data packet, as a table or as JSON lines.
class ShowCommand : public Command
{
public:
    using Command::Command;
    QString name() const override;
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;

private:
    void printJson(ClientTable &table);
    void printTable(const QString &file, ClientTable &table);
};
