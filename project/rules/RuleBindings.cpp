/*
 * Lists, for each project table, which rule runs on its after-insert, before-post and calc-fields
 * events, and wires those rules into the tables. Each TableRules row holds a pointer to the table
 * member of TDataModuleNXS plus up to three function pointers, and rule() picks the one for an
 * event. bindAll and handlerNames walk the same rows and events in the same order and skip null
 * rules. bindAll then wraps each rule in a closure carrying the module; handlerNames builds the
 * matching names from the module's table names.
 */
#include "project/rules/RuleBindings.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/ActionDecoder.h"
#include "project/rules/ClockRule.h"
#include "project/rules/InputRules.h"
#include "project/rules/MemberRules.h"
#include "project/rules/PauseAndTimerRules.h"
#include "project/rules/ReadOutRule.h"
#include "project/rules/RecordDefaults.h"
#include "project/rules/ScreenRules.h"

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// Short aliases for the rules most rows share; a row's null entries mean that event runs no rule
// on that table.
constexpr auto kDecoder = &ActionDecoder::calcFields;
constexpr auto kMember = &RecordDefaults::takeCurrentMember;
constexpr auto kKeyA = &RecordDefaults::keyFromActionNr;
constexpr auto kKeyB = &RecordDefaults::keyFromSwitchAndRegister;

// Handler names are built from the row: cdsZOQ's calculation rule runs as cdsZOQCalcFields.
constexpr TableRules kTableRules[] = {
    // Module actions whose derived fields are the shared decoder's; key formula A.
    {&TDataModuleNXS::cdsHAQ, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsDAW, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsFOT, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsVOY, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsMVZ, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsLxa1C, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsWUR, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsYAB, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsPXL, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsBOS, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsJEW, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsCH7, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsOldDim, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsOldRC5, kMember, kKeyA, kDecoder},
    {&TDataModuleNXS::cdsEXTMSG, nullptr, nullptr, kDecoder},
    // Module actions with rules of their own.
    {&TDataModuleNXS::cdsOldLogic, kMember, kKeyA, &PauseAndTimerRules::oldLogicActionFields},
    {&TDataModuleNXS::cdsKWM, kMember, kKeyA, &PauseAndTimerRules::relayActionFields},
    {&TDataModuleNXS::cdsZOQ, kMember, kKeyB, &InputRules::inputActionFields},
    {&TDataModuleNXS::cdsInOld, kMember, kKeyB, &InputRules::oldInputActionFields},
    {&TDataModuleNXS::cdsCUN, kMember, kKeyB, &ClockRule::clockActionFields},
    {&TDataModuleNXS::cdsReadOut, nullptr, nullptr, &ReadOutRule::readOutFields},
    // Screens of the mobile and touch panels.
    {&TDataModuleNXS::cdsMTBut, &ScreenRules::buttonTakesScreen, nullptr, &ScreenRules::buttonFields},
    {&TDataModuleNXS::cdsMTSpeedBut, nullptr, nullptr, &ScreenRules::buttonFields},
    {&TDataModuleNXS::cdsMTCommBut, nullptr, nullptr, &ScreenRules::buttonFields},
    {&TDataModuleNXS::cdsMTAct, &ScreenRules::actionTakesScreenAndButton, &ScreenRules::actionStoresTelegram,
     &ScreenRules::screenActionFields},
    {&TDataModuleNXS::cdsMTSpeedAct, &ScreenRules::speedActionTakesButton, nullptr,
     &ScreenRules::memberActionFields},
    {&TDataModuleNXS::cdsMTCommAct, &ScreenRules::commActionTakesButton, nullptr,
     &ScreenRules::memberActionFields},
    {&TDataModuleNXS::cdsMTReact, nullptr, nullptr, &ScreenRules::memberActionFields},
    // Members, search results and players.
    {&TDataModuleNXS::cdsMembers, nullptr, &MemberRules::memberOnValidAddress,
     &MemberRules::memberScreenFields},
    {&TDataModuleNXS::cdsSearch, nullptr, nullptr, &MemberRules::searchResultFields},
    {&TDataModuleNXS::cdsNuvoPlayers, nullptr, nullptr, &MemberRules::playerFields},
};

// CalcFields breaks out to the final return, so every path returns a name; an enum value outside
// the three cases also comes out as "CalcFields".
QString eventName(RecordEvent event)
{
    switch (event) {
    case RecordEvent::AfterInsert:
        return u"AfterInsert"_s;
    case RecordEvent::BeforePost:
        return u"BeforePost"_s;
    case RecordEvent::CalcFields:
        break;
    }
    return u"CalcFields"_s;
}

} // namespace

Rule TableRules::rule(RecordEvent event) const
{
    // Falls through to calcFields in the same way as eventName, so both switches map the same
    // event to the same slot.
    switch (event) {
    case RecordEvent::AfterInsert:
        return afterInsert;
    case RecordEvent::BeforePost:
        return beforePost;
    case RecordEvent::CalcFields:
        break;
    }
    return calcFields;
}

std::span<const TableRules> RuleBindings::all()
{
    // The span views the static array, so it stays valid for the whole program and nothing is
    // copied.
    return kTableRules;
}

QString RuleBindings::handlerName(const QString &table, RecordEvent event)
{
    // Plain concatenation with no separator: "cdsMTAct" and BeforePost give "cdsMTActBeforePost".
    return table + eventName(event);
}

QStringList RuleBindings::handlerNames()
{
    QStringList names;
    // Rows in table order, then events in kEvents order: cdsMTAct gives its AfterInsert,
    // BeforePost and CalcFields names in that order, while cdsEXTMSG gives only CalcFields.
    for (const TableRules &row : kTableRules) {
        for (const RecordEvent event : kEvents) {
            // Only non-null rules produce a name, so the list matches exactly the handlers bindAll
            // installs.
            if (row.rule(event))
                names.append(handlerName(TDataModuleNXS::tableName(row.table), event));
        }
    }
    return names;
}

void RuleBindings::bind(ClientTable &table, RecordEvent event, ClientTable::Handler handler)
{
    // Each event has its own setter on ClientTable; the handler is moved into the table.
    switch (event) {
    case RecordEvent::AfterInsert:
        table.setAfterInsert(std::move(handler));
        return;
    case RecordEvent::BeforePost:
        table.setBeforePost(std::move(handler));
        return;
    case RecordEvent::CalcFields:
        table.setOnCalcFields(std::move(handler));
        return;
    }
}

void RuleBindings::bindAll(TDataModuleNXS &module)
{
    for (const TableRules &row : kTableRules) {
        for (const RecordEvent event : kEvents) {
            // Events whose rule is null get no bind call, so any handler the table already has for
            // them is left alone.
            if (const Rule rule = row.rule(event))
                bind(*(module.*row.table), event,
                     [&module, rule](ClientTable &dataSet) { rule(module, dataSet); });
        }
    }
}

} // namespace rules
