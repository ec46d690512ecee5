/*
 * Holds the field-writing steps the action rules share. It finds a member in a lookup by MemberID
 * prefix, using the active index when MemberID leads it and otherwise reading every member in
 * turn. It copies the address, group and name of that member, or the record's own data fields,
 * into the current record. It maps codes to texts from the module's FunctionList and FlankList,
 * with a bounds check that throws RuleError.
 */
#include "project/rules/ActionSteps.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/RuleError.h"
#include "tables/ClientTable.h"
#include "tables/FieldNames.h"

using namespace Qt::StringLiterals;

namespace rules {

namespace {

QString listText(const QStringList &list, const QString &listName, int index)
{
    // A negative code or a code at or past the list's size throws instead of indexing out of
    // range.
    if (index < 0 || index >= list.size())
        throw RuleError(u"%1 index out of bounds (%2)"_s.arg(listName).arg(index));
    return list[index];
}

// Looks up the definition of the active order by name and reports whether its first field is the
// given one; an order with no matching definition, or one with no fields, gives false.
bool activeOrderLeadsWith(const ClientTable &table, const QString &field)
{
    const QString order = table.IndexName();
    for (const IndexDef &def : table.IndexDefs()) {
        if (FieldNames::same(def.name, order))
            return !def.fields.isEmpty() && FieldNames::same(def.fields.front(), field);
    }
    return false;
}

} // namespace

const QString &ActionSteps::undefinedMember()
{
    static const QString text = u"Undefined Member"_s;
    return text;
}

bool ActionSteps::findMember(ClientTable &lookup, const QString &indexName, const QString &reference)
{
    // An empty indexName keeps whatever order the lookup already has.
    if (!indexName.isEmpty())
        lookup.setIndexName(indexName);
    // Only an order that leads with MemberID can serve a prefix search through FindPrefix.
    if (activeOrderLeadsWith(lookup, u"MemberID"_s))
        return lookup.FindPrefix(reference);
    // Any other order is read member by member, as a search on a field outside the order must.
    const Field *memberId = lookup.FieldByName(u"MemberID"_s);
    // A match ends the loop with the lookup standing on that member, which is what showMember
    // later reads.
    for (lookup.First(); !lookup.Eof(); lookup.Next()) {
        if (memberId->AsString().startsWith(reference))
            return true;
    }
    return false;
}

void ActionSteps::showMember(ClientTable &record, const ClientTable &lookup, const QString &groupField)
{
    record.FieldByName(u"Aad"_s)->setAsInteger(lookup.FieldByName(u"Address"_s)->AsInteger());
    record.FieldByName(groupField)->setAsInteger(lookup.FieldByName(u"Group"_s)->AsInteger());
    record.FieldByName(u"AName"_s)->setAsString(lookup.FieldByName(u"Name"_s)->AsString());
}

void ActionSteps::resolveMember(ClientTable &record, ClientTable &lookup, const QString &indexName,
                                const QString &groupField)
{
    // When no member is found, only AName is written, so Aad and the group field keep whatever
    // values the record already held.
    if (findMember(lookup, indexName, record.FieldByName(u"ActionID"_s)->AsString()))
        showMember(record, lookup, groupField);
    else
        record.FieldByName(u"AName"_s)->setAsString(undefinedMember());
}

void ActionSteps::showDataTarget(ClientTable &record, const QString &groupField)
{
    record.FieldByName(u"Aad"_s)->setAsInteger(record.FieldByName(u"DataAd"_s)->AsInteger());
    record.FieldByName(groupField)->setAsInteger(record.FieldByName(u"DataGr"_s)->AsInteger());
    record.FieldByName(u"AName"_s)->setAsString(record.FieldByName(u"DataName"_s)->AsString());
}

void ActionSteps::showNoTarget(ClientTable &record, const QString &groupField)
{
    record.FieldByName(u"Aad"_s)->setAsInteger(0);
    record.FieldByName(groupField)->setAsInteger(0);
    record.FieldByName(u"AName"_s)->setAsString(QString());
}

void ActionSteps::showFunction(const TDataModuleNXS &module, ClientTable &record)
{
    // The code stands in bits 4..7, where a telegram carries it; the division truncates toward zero.
    const int function = record.FieldByName(u"Function"_s)->AsInteger();
    // For example, Function 53 gives 53 / 16 = 3 and so FunctionList[3]. Function -5 gives 0 and
    // so FunctionList[0]. Function -20 gives -1, which throws. Only Function 0 itself leaves Afct
    // empty without reading the list.
    record.FieldByName(u"Afct"_s)->setAsString(function != 0 ? functionText(module, function / 16)
                                                             : QString());
}

QString ActionSteps::functionText(const TDataModuleNXS &module, int code)
{
    return listText(module.FunctionList, u"FunctionList"_s, code);
}

QString ActionSteps::flankText(const TDataModuleNXS &module, int code)
{
    return listText(module.FlankList, u"FlankList"_s, code);
}

} // namespace rules
