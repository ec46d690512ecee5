#include "project/rules/RecordDefaults.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/RuleError.h"
#include "tables/ClientTable.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// The key is worked out in 64 bits: stored numbers anywhere in the 32-bit range never overflow.
qint64 memberBase(const TDataModuleNXS &module)
{
    const ClientTable &members = *module.cdsMembers;
    return qint64(members.FieldByName(u"Group"_s)->AsInteger()) * 100 +
           members.FieldByName(u"Address"_s)->AsInteger();
}

// Some tables keep the key as text, others as an integer; the text holds its decimal digits. A key
// that an integer field cannot hold is a rule error, not a wrapped number.
void storeKey(ClientTable &dataSet, qint64 key)
{
    for (Field *field : dataSet.Fields()) {
        if (!field->FieldName().endsWith(u"ModuleID", Qt::CaseInsensitive))
            continue;
        if (FieldTypes::isText(field->DataType()))
            field->setAsString(QString::number(key));
        else if (key < std::numeric_limits<int>::min() || key > std::numeric_limits<int>::max())
            throw RuleError(u"module action key %1 does not fit %2"_s.arg(key).arg(field->FieldName()));
        else
            field->setAsInteger(int(key));
        return;
    }
    throw RuleError(u"no module action key in "_s + dataSet.Name());
}

} // namespace

void RecordDefaults::takeCurrentMember(TDataModuleNXS &module, ClientTable &dataSet)
{
    dataSet.FieldByName(u"MemberID"_s)
        ->setAsString(module.cdsMembers->FieldByName(u"MemberID"_s)->AsString());
}

void RecordDefaults::keyFromActionNr(TDataModuleNXS &module, ClientTable &dataSet)
{
    storeKey(dataSet, memberBase(module) + qint64(dataSet.FieldByName(u"ActionNr"_s)->AsInteger()));
}

void RecordDefaults::keyFromSwitchAndRegister(TDataModuleNXS &module, ClientTable &dataSet)
{
    const qint64 position = 5 * (qint64(dataSet.FieldByName(u"Switch"_s)->AsInteger()) - 1) +
                            dataSet.FieldByName(u"Register"_s)->AsInteger() + 1;
    storeKey(dataSet, memberBase(module) + position);
}

} // namespace rules
