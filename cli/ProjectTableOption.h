#pragma once

class ClientTable;
class QCommandLineParser;
class QString;
class TDataModuleNXS;

// The --table option of the commands that work on one project table of the data module.
class ProjectTableOption
{
public:
    // The table that --table names; a missing option or an unknown name is a UsageError that lists
    // the project tables.
    static ClientTable *table(TDataModuleNXS &module, const QCommandLineParser &parser,
                              const QString &command);
};
