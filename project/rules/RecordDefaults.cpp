#include "project/rules/RecordDefaults.h"

#include "project/TDataModuleNXS.h"
#include "tables/ClientTable.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

int memberBase(const TDataModuleNXS &module)
{
    const ClientTable &members = *module.cdsMembers;
    return members.FieldByName(u"Group"_s)->AsInteger() * 100 +
           members.FieldByName(u"Address"_s)->AsInteger();
}

// Some tables keep the key as text, others as an integer; the text holds its decimal digits.
void storeKey(ClientTable &dataSet, int key)
{
    for (Field *field : dataSet.Fields()) {
        if (!field->FieldName().endsWith(u"ModuleID", Qt::CaseInsensitive))
            continue;
        if (FieldTypes::isText(field->DataType()))
            field->setAsString(QString::number(key));
        else
            field->setAsInteger(key);
        return;
    }
    throw std::logic_error((u"no module action key in "_s + dataSet.Name()).toStdString());
}

} // namespace

void RecordDefaults::takeCurrentMember(TDataModuleNXS &module, ClientTable &dataSet)
{
    dataSet.FieldByName(u"MemberID"_s)
        ->setAsString(module.cdsMembers->FieldByName(u"MemberID"_s)->AsString());
}

void RecordDefaults::keyFromActionNr(TDataModuleNXS &module, ClientTable &dataSet)
{
    storeKey(dataSet, memberBase(module) + dataSet.FieldByName(u"ActionNr"_s)->AsInteger());
}

void RecordDefaults::keyFromSwitchAndRegister(TDataModuleNXS &module, ClientTable &dataSet)
{
    const int position = 5 * (dataSet.FieldByName(u"Switch"_s)->AsInteger() - 1) +
                         dataSet.FieldByName(u"Register"_s)->AsInteger() + 1;
    storeKey(dataSet, memberBase(module) + position);
}

} // namespace rules
