/*
 * Runs the shared action decoder on a clock action, then replaces its Afct text with four
 * asterisks when Function reads 17; the order matters, since decoding writes Afct first.
 */
#include "project/rules/ClockRule.h"

#include "project/rules/ActionDecoder.h"
#include "tables/ClientTable.h"

using namespace Qt::StringLiterals;

namespace rules {

namespace {

constexpr int kMarkedFunction = 17;

} // namespace

void ClockRule::clockActionFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    ActionDecoder::decode(module, dataSet);
    if (dataSet.FieldByName(u"Function"_s)->AsInteger() == kMarkedFunction)
        dataSet.FieldByName(u"Afct"_s)->setAsString(u"****"_s);
}

} // namespace rules
