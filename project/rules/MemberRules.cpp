#include "project/rules/MemberRules.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/ActionSteps.h"
#include "project/rules/RuleError.h"
#include "tables/ClientTable.h"

#include <array>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

constexpr int kHighestGroup = 15;
constexpr int kHighestAddress = 255;

const QString kLookupOrder = u"cdsLookup1IndexMemberID"_s;

// The search results hold address and group as decimal text, the other tables as integers.
void setNumber(Field &field, int value)
{
    if (FieldTypes::isText(field.DataType()))
        field.setAsString(QString::number(value));
    else
        field.setAsInteger(value);
}

// Address, group and name of the member the lookup finds for memberId, into the three fields named.
void showMember(ClientTable &dataSet, ClientTable &lookup, const QString &memberId,
                const std::array<QString, 3> &addressGroupName)
{
    const auto &[address, group, name] = addressGroupName;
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
    setNumber(*dataSet.FieldByName(address), 0);
    setNumber(*dataSet.FieldByName(group), 0);
    dataSet.FieldByName(name)->setAsString(QString());
}

} // namespace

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
    if (!module.cdsLookup1->Active())
        return;
    const std::array<QString, 3> fields{u"ScreenAddress"_s, u"ScreenGroup"_s, u"ScreenName"_s};
    const QString screenId = dataSet.FieldByName(u"ScreenID"_s)->AsString();
    if (screenId.isEmpty())
        showNoMember(dataSet, fields);
    else
        showMember(dataSet, *module.cdsLookup1, screenId, fields);
}

void MemberRules::searchResultFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    // Address and group are texts in this table.
    const std::array<QString, 3> fields{u"Aad"_s, u"Agr"_s, u"AName"_s};
    const QString memberId = dataSet.FieldByName(u"MemberID"_s)->AsString();
    if (memberId.isEmpty())
        showNoMember(dataSet, fields);
    else
        showMember(dataSet, *module.cdsLookup1, memberId, fields);
}

void MemberRules::playerFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const std::array<QString, 3> fields{u"Address"_s, u"Group"_s, u"Name"_s};
    const QString memberId = dataSet.FieldByName(u"MemberID"_s)->AsString();
    if (memberId.isEmpty())
        showNoMember(dataSet, fields);
    else
        showMember(dataSet, *module.cdsLookup1, memberId, fields);
}

} // namespace rules
