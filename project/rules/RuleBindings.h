#pragma once

#include "tables/ClientTable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>

class TDataModuleNXS;

namespace rules {

// A rule: works on the record of dataSet that an event is about, with the module it belongs to.
using Rule = void (*)(TDataModuleNXS &module, ClientTable &dataSet);

// The record events a table runs rules on.
enum class RecordEvent
{
    AfterInsert,
    BeforePost,
    CalcFields
};

// The rules of one project table's record events; null where the event runs none.
struct TableRules
{
    ClientTable *TDataModuleNXS::*table;
    Rule afterInsert = nullptr;
    Rule beforePost = nullptr;
    Rule calcFields = nullptr;

    Rule rule(RecordEvent event) const;
};

// The one table of every rule of the data module, a row per table that runs any.
class RuleBindings
{
public:
    static constexpr std::array<RecordEvent, 3> kEvents{RecordEvent::AfterInsert, RecordEvent::BeforePost,
                                                        RecordEvent::CalcFields};

    static std::span<const TableRules> all();
    // The name of the handler that runs a table's rule on an event, as logs and tests know it: the
    // table's name, then the event's (cdsZOQCalcFields).
    static QString handlerName(const QString &table, RecordEvent event);
    // The handler names of every event that runs a rule, row by row.
    static QStringList handlerNames();
    // Sets handler as what table runs on event.
    static void bind(ClientTable &table, RecordEvent event, ClientTable::Handler handler);
    // Binds every row's rules to the module's tables.
    static void bindAll(TDataModuleNXS &module);
};

} // namespace rules
