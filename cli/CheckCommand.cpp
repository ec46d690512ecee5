#include "cli/CheckCommand.h"

#include "cli/ProjectTableOption.h"
#include "project/TDataModuleNXS.h"
#include "tables/ClientTable.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

QString CheckCommand::name() const
{
    return u"check"_s;
}

QString CheckCommand::usage() const
{
    return u"  nxproject check FILE --table NAME\n"
           "      loads it into that project table (cdsMembers, cdsHAQ, ...) as the program does\n"
           "      and reports what keeps it from loading\n"_s;
}

QList<QCommandLineOption> CheckCommand::options() const
{
    return {{u"table"_s, u"check: the project table, e.g. cdsMembers."_s, u"name"_s}};
}

int CheckCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString file = singleArgument(arguments, u"file"_s);
    // The module reads its vocabulary where nxproject keeps its settings; a check needs only the table
    // layouts.
    TDataModuleNXS module(programLocations().configDir());
    ClientTable *table = ProjectTableOption::table(module, parser, name());
    const QString tableName = parser.value(u"table"_s);
    // The rules resolve member references in the lookups: empty ones show them as undefined members.
    for (ClientTable *lookup : {module.cdsLookup1, module.cdsMTLookup1})
        lookup->CreateDataSet();
    table->LoadFromFile(file);
    m_out << u"%1: loads into %2 with %3 record(s)\n"_s.arg(file, tableName).arg(table->RecordCount());
    m_out.flush();
    return 0;
}
