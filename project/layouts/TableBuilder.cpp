/*
 * Turns one TableLayout into a ClientTable owned by parent. The master data link is resolved
 * first; then stored field definitions, field objects, index definitions, the active index, the
 * filter comparison and auto-calculation are set, and the master-detail link last.
 */
#include "project/layouts/TableBuilder.h"

#include "tables/ClientTable.h"
#include "tables/DataLink.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace TableBuilder {

ClientTable *build(const TableLayout &layout, const QHash<QString, DataLink *> &links, QObject *parent)
{
    DataLink *master = nullptr;
    if (!layout.master.dataLink.isEmpty()) {
        // Resolved before the table is created, so an unknown link throws without leaving a
        // half-built table under parent.
        master = links.value(layout.master.dataLink);
        if (!master)
            throw std::invalid_argument(
                (layout.name + u" follows the unknown data link "_s + layout.master.dataLink).toStdString());
    }

    auto *table = new ClientTable(layout.name, parent);
    for (const FieldDef &def : layout.storedFields)
        table->addFieldDef(def.name, def.type, def.size, def.required);
    for (const FieldObjectDef &def : layout.fieldObjects) {
        // A calculated field object and a data field object go through different ClientTable
        // calls; both return the Field to set up below.
        Field *field = def.calculated ? table->addCalculatedField(def.name, def.type, def.size)
                                      : table->addField(def.name, def.type, def.size);
        if (def.displayWidth > 0)
            field->setDisplayWidth(def.displayWidth);
        // Set for every field object, so a field without autoinc is explicitly off.
        field->setAutoIncrement(def.autoIncrement);
    }
    for (const IndexDef &def : layout.indexes)
        table->addIndexDef(def);
    // Comes after the index definitions so the name can refer to one of them.
    table->setIndexName(layout.activeIndex);
    table->setFilterOptions(layout.filterCaseInsensitive ? ClientTable::FilterCaseInsensitive
                                                         : ClientTable::NoFilterOption);
    table->setAutoCalcFields(layout.autoCalcFields);
    if (master) {
        // The source is set before the master and detail field names, which pair fields of the two
        // tables.
        table->setMasterSource(master);
        table->setMasterFields(layout.master.masterFields);
        table->setDetailFields(layout.master.detailFields);
    }
    return table;
}

} // namespace TableBuilder
