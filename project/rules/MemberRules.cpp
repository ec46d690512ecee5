/*
 * Validates member addresses and shows, for members, search results and players, the member a
 * reference field names. Each display rule reads a MemberID field and hands it to
 * showReferencedMember, which either zeroes the three target fields or looks the ID up in
 * cdsLookup1 and copies its address, group and name. setNumber writes each number as text or
 * integer by the target field's type, so one helper serves tables that store these differently.
 * memberOnValidAddress only checks and throws RuleError; it writes nothing.
 */
#include "project/rules/MemberRules.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/ActionSteps.h"
#include "project/rules/RuleError.h"
#include "tables/ClientTable.h"

#include <array>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// Inclusive upper bounds: group 15 and address 255 pass, 16 and 256 are refused.
constexpr int kHighestGroup = 15;
constexpr int kHighestAddress = 255;

const QString kLookupOrder = u"cdsLookup1IndexMemberID"_s;

// The search results hold address and group as decimal text, the other tables as integers.
void setNumber(Field &field, int value)
{
    // A text field gets the decimal digits, so group 12 is stored as "12"; any other field type
    // gets the integer.
    if (FieldTypes::isText(field.DataType()))
        field.setAsString(QString::number(value));
    else
        field.setAsInteger(value);
}

// Address, group and name of the member the lookup finds for memberId, into the three fields named.
void showMember(ClientTable &dataSet, ClientTable &lookup, const QString &memberId,
                const std::array<QString, 3> &addressGroupName)
{
    // Callers pass field names in address, group, name order; a swapped array writes the numbers
    // into the wrong fields.
    const auto &[address, group, name] = addressGroupName;
    // When no member is found, only the name changes; address and group keep whatever they held
    // before.
    if (!ActionSteps::findMember(lookup, kLookupOrder, memberId)) {
        dataSet.FieldByName(name)->setAsString(ActionSteps::undefinedMember());
        return;
    }
    setNumber(*dataSet.FieldByName(address), lookup.FieldByName(u"Address"_s)->AsInteger());
    setNumber(*dataSet.FieldByName(group), lookup.FieldByName(u"Group"_s)->AsInteger());
    dataSet.FieldByName(name)->setAsString(lookup.FieldByName(u"Name"_s)->AsString());
}

void showNoMember(ClientTable &dataSet, const std::array<QString, 3> &addressGroupName)
{
    const auto &[address, group, name] = addressGroupName;
    // Zeros go through setNumber as well, so a text field shows "0", not an empty string.
    setNumber(*dataSet.FieldByName(address), 0);
    setNumber(*dataSet.FieldByName(group), 0);
    dataSet.FieldByName(name)->setAsString(QString());
}

// The member that the reference field names, or zeros and no name when it names none.
void showReferencedMember(ClientTable &dataSet, ClientTable &lookup, const QString &referenceField,
                          const std::array<QString, 3> &addressGroupName)
{
    const QString memberId = dataSet.FieldByName(referenceField)->AsString();
    // An empty MemberID never reaches the lookup, so it cannot show the undefined-member text.
    if (memberId.isEmpty())
        showNoMember(dataSet, addressGroupName);
    else
        showMember(dataSet, lookup, memberId, addressGroupName);
}

} // namespace

// Group is checked first, so a record with both values out of range reports the group; the module
// argument is not used.
void MemberRules::memberOnValidAddress(TDataModuleNXS &, ClientTable &dataSet)
{
    const int group = dataSet.FieldByName(u"Group"_s)->AsInteger();
    if (group < 0 || group > kHighestGroup)
        throw RuleError(u"Group not in 0..15"_s);
    const int address = dataSet.FieldByName(u"Address"_s)->AsInteger();
    if (address < 0 || address > kHighestAddress)
        throw RuleError(u"Address not in 0..255"_s);
}

void MemberRules::memberScreenFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    // With the lookup closed the screen fields are left untouched rather than cleared.
    if (!module.cdsLookup1->Active())
        return;
    showReferencedMember(dataSet, *module.cdsLookup1, u"ScreenID"_s,
                         {u"ScreenAddress"_s, u"ScreenGroup"_s, u"ScreenName"_s});
}

void MemberRules::searchResultFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    // Address and group are texts in this table.
    showReferencedMember(dataSet, *module.cdsLookup1, u"MemberID"_s, {u"Aad"_s, u"Agr"_s, u"AName"_s});
}

// Player tables use the lookup's own field names as targets; setNumber still decides text or
// integer by each field's type.
void MemberRules::playerFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    showReferencedMember(dataSet, *module.cdsLookup1, u"MemberID"_s, {u"Address"_s, u"Group"_s, u"Name"_s});
}

} // namespace rules
