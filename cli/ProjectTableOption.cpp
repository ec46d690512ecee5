/*
 * Resolves the --table option to a table of the data module. A missing option or an unknown name
 * is a UsageError, and the unknown-name error lists every table layout's name.
 */
#include "cli/ProjectTableOption.h"

#include "cli/Command.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

ClientTable *ProjectTableOption::table(TDataModuleNXS &module, const QCommandLineParser &parser,
                                       const QString &command)
{
    // Checked first so that the message names the command, e.g. "project needs --table".
    if (!parser.isSet(u"table"_s))
        throw UsageError(u"%1 needs --table"_s.arg(command));
    const QString tableName = parser.value(u"table"_s);
    if (ClientTable *table = module.table(tableName))
        return table;
    QStringList names;
    for (const TableLayout &layout : TableLayouts::all())
        names.append(layout.name);
    throw UsageError(u"no project table '%1'; the tables are: %2"_s.arg(tableName, names.join(u", "_s)));
}
