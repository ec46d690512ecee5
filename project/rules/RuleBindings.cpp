#include "project/rules/RuleBindings.h"

#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "project/rules/ActionDecoder.h"
#include "project/rules/ClockRule.h"
#include "project/rules/InputRules.h"
#include "project/rules/MemberRules.h"
#include "project/rules/PauseAndTimerRules.h"
#include "project/rules/ReadOutRule.h"
#include "project/rules/RecordDefaults.h"
#include "project/rules/ScreenRules.h"

#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

constexpr auto kDecoder = &ActionDecoder::calcFields;
constexpr auto kMember = &RecordDefaults::takeCurrentMember;
constexpr auto kKeyA = &RecordDefaults::keyFromActionNr;
constexpr auto kKeyB = &RecordDefaults::keyFromSwitchAndRegister;

constexpr std::array<RuleBinding, 75> kBindings{{
    // Module actions whose derived fields are the shared decoder's; key formula A.
    {u"cdsHAQAfterInsert", kMember},
    {u"cdsHAQBeforePost", kKeyA},
    {u"cdsHAQCalcFields", kDecoder},
    {u"cdsDAWAfterInsert", kMember},
    {u"cdsDAWBeforePost", kKeyA},
    {u"cdsDAWCalcFields", kDecoder},
    {u"cdsFOTAfterInsert", kMember},
    {u"cdsFOTBeforePost", kKeyA},
    {u"cdsFOTCalcFields", kDecoder},
    {u"cdsVOYAfterInsert", kMember},
    {u"cdsVOYBeforePost", kKeyA},
    {u"cdsVOYCalcFields", kDecoder},
    {u"cdsMVZAfterInsert", kMember},
    {u"cdsMVZBeforePost", kKeyA},
    {u"cdsMVZCalcFields", kDecoder},
    {u"cdsLxa1CAfterInsert", kMember},
    {u"cdsLxa1CBeforePost", kKeyA},
    {u"cdsLxa1CCalcFields", kDecoder},
    {u"cdsWURAfterInsert", kMember},
    {u"cdsWURBeforePost", kKeyA},
    {u"cdsWURCalcFields", kDecoder},
    {u"cdsYABAfterInsert", kMember},
    {u"cdsYABBeforePost", kKeyA},
    {u"cdsYABCalcFields", kDecoder},
    {u"cdsPXLAfterInsert", kMember},
    {u"cdsPXLBeforePost", kKeyA},
    {u"cdsPXLCalcFields", kDecoder},
    {u"cdsBOSAfterInsert", kMember},
    {u"cdsBOSBeforePost", kKeyA},
    {u"cdsBOSCalcFields", kDecoder},
    {u"cdsJEWAfterInsert", kMember},
    {u"cdsJEWBeforePost", kKeyA},
    {u"cdsJEWCalcFields", kDecoder},
    {u"cdsCH7AfterInsert", kMember},
    {u"cdsCH7BeforePost", kKeyA},
    {u"cdsCH7CalcFields", kDecoder},
    {u"cdsOldDimAfterInsert", kMember},
    {u"cdsOldDimBeforePost", kKeyA},
    {u"cdsOldDimCalcFields", kDecoder},
    {u"cdsOldRC5AfterInsert", kMember},
    {u"cdsOldRC5BeforePost", kKeyA},
    {u"cdsOldRC5CalcFields", kDecoder},
    {u"cdsEXTMSGCalcFields", kDecoder},
    // Module actions with rules of their own.
    {u"cdsOldLogicAfterInsert", kMember},
    {u"cdsOldLogicBeforePost", kKeyA},
    {u"cdsOldLogicCalcFields", &PauseAndTimerRules::oldLogicActionFields},
    {u"cdsKWMAfterInsert", kMember},
    {u"cdsKWMBeforePost", kKeyA},
    {u"cdsKWMCalcFields", &PauseAndTimerRules::relayActionFields},
    {u"cdsZOQAfterInsert", kMember},
    {u"cdsZOQBeforePost", kKeyB},
    {u"cdsZOQCalcFields", &InputRules::inputActionFields},
    {u"cdsInOldAfterInsert", kMember},
    {u"cdsInOldBeforePost", kKeyB},
    {u"cdsInOldCalcFields", &InputRules::oldInputActionFields},
    {u"cdsCUNAfterInsert", kMember},
    {u"cdsCUNBeforePost", kKeyB},
    {u"cdsCUNCalcFields", &ClockRule::clockActionFields},
    {u"cdsReadOutCalcFields", &ReadOutRule::readOutFields},
    // Screens of the mobile and touch panels.
    {u"cdsMTButAfterInsert", &ScreenRules::buttonTakesScreen},
    {u"cdsMTButCalcFields", &ScreenRules::buttonFields},
    {u"cdsMTSpeedButCalcFields", &ScreenRules::buttonFields},
    {u"cdsMTCommButCalcFields", &ScreenRules::buttonFields},
    {u"cdsMTActAfterInsert", &ScreenRules::actionTakesScreenAndButton},
    {u"cdsMTActBeforePost", &ScreenRules::actionStoresTelegram},
    {u"cdsMTActCalcFields", &ScreenRules::screenActionFields},
    {u"cdsMTSpeedActAfterInsert", &ScreenRules::speedActionTakesButton},
    {u"cdsMTSpeedActCalcFields", &ScreenRules::memberActionFields},
    {u"cdsMTCommActAfterInsert", &ScreenRules::commActionTakesButton},
    {u"cdsMTCommActCalcFields", &ScreenRules::memberActionFields},
    {u"cdsMTReactCalcFields", &ScreenRules::memberActionFields},
    // Members, search results and players.
    {u"cdsMembersBeforePost", &MemberRules::memberOnValidAddress},
    {u"cdsMembersCalcFields", &MemberRules::memberScreenFields},
    {u"cdsSearchCalcFields", &MemberRules::searchResultFields},
    {u"cdsNuvoPlayersCalcFields", &MemberRules::playerFields},
}};

int bindingsOf(const QString &handler)
{
    int count = 0;
    for (const RuleBinding &binding : kBindings)
        count += handler == QStringView(binding.handler) ? 1 : 0;
    return count;
}

} // namespace

std::span<const RuleBinding> RuleBindings::all()
{
    return kBindings;
}

void RuleBindings::bindAll(TDataModuleNXS &module)
{
    for (const TableLayout &layout : TableLayouts::all()) {
        for (const QString &handler :
             {layout.events.afterInsert, layout.events.beforePost, layout.events.calcFields}) {
            if (!handler.isEmpty() && bindingsOf(handler) != 1)
                throw std::logic_error(
                    (handler + u" is bound to %1 rules instead of one"_s.arg(bindingsOf(handler)))
                        .toStdString());
        }
    }
    // bindHandler refuses a name that no layout declares.
    for (const RuleBinding &binding : kBindings) {
        const Rule rule = binding.rule;
        module.bindHandler(QString::fromUtf16(binding.handler),
                           [&module, rule](ClientTable &dataSet) { rule(module, dataSet); });
    }
}

} // namespace rules
