/*
 * Writes monitor rows to a file through a ClientTable whose stored columns are copied from the
 * cdsBusMonitor layout. Rows are appended and posted one by one in the order given, with date and
 * time as text and the name already replaced by the undefined-member text where there is none; the
 * table then saves itself to the path.
 */
#include "monitor/BusMonitorPacket.h"

#include "project/layouts/TableLayouts.h"
#include "tables/ClientTable.h"

using namespace Qt::StringLiterals;

namespace monitor::BusMonitorPacket {

void save(const std::vector<MonitorRow> &rows, const QStringList &functionTexts, const QString &path)
{
    // The stored columns alone: the table's field objects would cut names to 20 characters, while
    // the file holds 50.
    const TableLayout *layout = TableLayouts::find(u"cdsBusMonitor"_s);
    ClientTable table(u"cdsBusMonitor"_s);
    for (const FieldDef &def : layout->storedFields)
        table.addFieldDef(def.name, def.type, def.size);
    table.CreateDataSet();
    // FieldByName() throws when a column is missing, so the layout must define all seven of these
    // names.
    Field &nr = *table.FieldByName(u"Nr"_s);
    Field &date = *table.FieldByName(u"Date"_s);
    Field &time = *table.FieldByName(u"Time"_s);
    Field &address = *table.FieldByName(u"Aad"_s);
    Field &group = *table.FieldByName(u"Agr"_s);
    Field &name = *table.FieldByName(u"AName"_s);
    Field &function = *table.FieldByName(u"AFct"_s);
    for (const MonitorRow &row : rows) {
        table.Append();
        nr.setAsInteger(row.nr);
        date.setAsString(row.dateText());
        time.setAsString(row.timeText());
        address.setAsInteger(row.telegram.address);
        group.setAsInteger(row.telegram.group());
        name.setAsString(row.shownName());
        function.setAsString(row.functionText(functionTexts));
        table.Post();
    }
    table.SaveToFile(path);
}

} // namespace monitor::BusMonitorPacket
