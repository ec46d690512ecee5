#pragma once

#include "project/layouts/TableLayout.h"

#include <QHash>
#include <QString>

class ClientTable;
class DataLink;
class QObject;

// Creates the client table a layout describes: stored fields, field objects, indexes, active index,
// filter comparison and master link. Record events are left unbound; the data module binds them.
namespace TableBuilder {

// links holds the data links by name; a layout whose master link names none of them is refused.
ClientTable *build(const TableLayout &layout, const QHash<QString, DataLink *> &links, QObject *parent);

} // namespace TableBuilder
