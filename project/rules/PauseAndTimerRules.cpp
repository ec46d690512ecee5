#include "project/rules/PauseAndTimerRules.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/ActionReference.h"
#include "project/rules/ActionSteps.h"
#include "project/rules/RuleError.h"
#include "tables/ClientTable.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// Old logic modules number their actions from 66, relays from 43.
constexpr int kOldLogicFirstActionNr = 65;
constexpr int kRelayFirstActionNr = 42;
// The pause unit digit that means seconds: 8 on old logic modules, 1 on relays.
constexpr int kOldLogicSecondsUnit = 8;
constexpr int kRelaySecondsUnit = 1;

// A pause or timer reference is searched as a member first; its own step then replaces the target.
void resolveOrClear(TDataModuleNXS &module, ClientTable &dataSet, const ActionReference &reference)
{
    if (!reference.isEmpty()) {
        ActionSteps::resolveMember(dataSet, *module.cdsLookup1, u"cdsLookup1IndexMemberID"_s, u"Agr"_s);
    } else {
        ActionSteps::showNoTarget(dataSet, u"Agr"_s);
        dataSet.FieldByName(u"Afct"_s)->setAsString(QString());
    }
}

// Any stored ActionNr is taken: the difference is worked out in 64 bits, and one that the 32-bit
// field cannot hold (an ActionNr near the lowest integer) is a rule error, not a wrapped number.
void showActionNr(ClientTable &dataSet, int firstActionNr)
{
    const int actionNr = dataSet.FieldByName(u"ActionNr"_s)->AsInteger();
    const qint64 shown = qint64(actionNr) - firstActionNr;
    if (shown < std::numeric_limits<int>::min() || shown > std::numeric_limits<int>::max())
        throw RuleError(u"ActionNr %1 gives no action number"_s.arg(actionNr));
    dataSet.FieldByName(u"AActionNr"_s)->setAsInteger(int(shown));
}

// The length is read and shown before the unit digit, so a bad digit leaves the length in Aad.
void showPause(ClientTable &dataSet, const ActionReference &reference, int secondsUnit)
{
    const int length = reference.pauseLength();
    dataSet.FieldByName(u"Aad"_s)->setAsInteger(length);
    const int unit = reference.pauseUnit();
    dataSet.FieldByName(u"Agr"_s)->setAsInteger(unit);
    dataSet.FieldByName(u"AName"_s)
        ->setAsString(u"Internal Pauze: %1%2"_s.arg(length).arg(unit == secondsUnit ? u" sec"_s : u" min"_s));
}

} // namespace

void PauseAndTimerRules::oldLogicActionFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const ActionReference reference(dataSet.FieldByName(u"ActionID"_s)->AsString());
    resolveOrClear(module, dataSet, reference);
    showActionNr(dataSet, kOldLogicFirstActionNr);
    if (reference.isPause())
        showPause(dataSet, reference, kOldLogicSecondsUnit);
    if (reference.isDataWord())
        ActionSteps::showDataTarget(dataSet, u"Agr"_s);
    ActionSteps::showFunction(module, dataSet);
}

void PauseAndTimerRules::relayActionFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const ActionReference reference(dataSet.FieldByName(u"ActionID"_s)->AsString());
    resolveOrClear(module, dataSet, reference);
    showActionNr(dataSet, kRelayFirstActionNr);
    if (reference.isPause())
        showPause(dataSet, reference, kRelaySecondsUnit);
    if (reference.isRelayTimer()) {
        const int value = reference.timerValue();
        dataSet.FieldByName(u"Aad"_s)->setAsInteger(value);
        dataSet.FieldByName(u"Agr"_s)->setAsInteger(0);
        dataSet.FieldByName(u"AName"_s)->setAsString(u"Timer Value: %1"_s.arg(value));
    }
    if (reference.isDataWord())
        ActionSteps::showDataTarget(dataSet, u"Agr"_s);
    ActionSteps::showFunction(module, dataSet);
}

} // namespace rules
