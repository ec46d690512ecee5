#pragma once

#include "project/layouts/TableLayout.h"

#include <QList>
#include <QString>

// A data link of the data module and the table it presents.
struct DataLinkDef
{
    QString name;
    QString dataSet;
};

// The layouts of every project table of the data module, members and module action tables first,
// then the screen, lookup and auxiliary tables.
namespace TableLayouts {

const QList<TableLayout> &all();
// The layout of that table; null when there is none.
const TableLayout *find(const QString &tableName);
QList<DataLinkDef> dataLinks();

} // namespace TableLayouts
