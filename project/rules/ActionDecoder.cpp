/*
 * Decodes an action record's ActionID and Function into its derived target fields (Aad, Agr,
 * AName) and function text (Afct). calcFields stores the table in the module's CalcDataSet and
 * then runs CalcActionFields, which decodes whatever table is stored there.
 */
#include "project/rules/ActionDecoder.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/ActionReference.h"
#include "project/rules/ActionSteps.h"
#include "project/rules/RuleError.h"
#include "tables/ClientTable.h"

using namespace Qt::StringLiterals;

namespace rules {

void ActionDecoder::calcFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    // This must come first, because CalcActionFields reads only CalcDataSet and throws RuleError
    // when it is null.
    module.CalcDataSet = &dataSet;
    CalcActionFields(module);
}

void ActionDecoder::CalcActionFields(TDataModuleNXS &module)
{
    if (!module.CalcDataSet)
        throw RuleError(u"the action decoder runs without a table to decode"_s);
    decode(module, *module.CalcDataSet);
}

void ActionDecoder::decode(TDataModuleNXS &module, ClientTable &dataSet)
{
    const QString group = u"Agr"_s;
    const ActionReference reference(dataSet.FieldByName(u"ActionID"_s)->AsString());
    if (reference.isEmpty()) {
        ActionSteps::showNoTarget(dataSet, group);
        dataSet.FieldByName(u"Afct"_s)->setAsString(QString());
    } else {
        ActionSteps::resolveMember(dataSet, *module.cdsLookup1, u"cdsLookup1IndexMemberID"_s, group);
    }
    // A data word is never empty, so it has already been through the member search; this then
    // overwrites Aad, Agr and AName with the record's own data target.
    if (reference.isDataWord())
        ActionSteps::showDataTarget(dataSet, group);
    ActionSteps::showFunction(module, dataSet);
}

} // namespace rules
