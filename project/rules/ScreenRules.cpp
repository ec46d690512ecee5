/*
 * Runs the record rules of the touch and mobile panel screen tables. After insert, new buttons and
 * actions copy the screen from cdsMTNav's current record and the button name from the matching
 * button table, so those tables must stand on the intended record first. Before post,
 * actionStoresTelegram packs target and function into lsb and msb. The calc rules resolve ActionID
 * through cdsMTLookup1 (buttons, screen actions) or cdsLookup1 (member actions). Every action rule
 * then goes through finishAction, and both flank helpers read the Flank field.
 */
#include "project/rules/ScreenRules.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/ActionReference.h"
#include "project/rules/ActionSteps.h"
#include "tables/ClientTable.h"

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// Index name used when searching the screen lookup cdsMTLookup1 by reference text.
const QString kScreenLookupOrder = u"cdsMTLookUp1Index1"_s;

QString textOf(const ClientTable &table, const QString &field)
{
    return table.FieldByName(field)->AsString();
}

// The steps every screen action rule shares once the reference has been resolved.
void finishAction(const TDataModuleNXS &module, ClientTable &dataSet, const ActionReference &reference)
{
    // An empty reference clears the target and the function text; a non-empty one keeps what
    // resolveMember wrote.
    if (reference.isEmpty()) {
        ActionSteps::showNoTarget(dataSet, u"Agr"_s);
        dataSet.FieldByName(u"AFct"_s)->setAsString(QString());
    }
    // Runs after resolution, so a data-word reference's data target overrides the group from the
    // lookup.
    if (reference.isDataWord())
        ActionSteps::showDataTarget(dataSet, u"Agr"_s);
    ActionSteps::showFunction(module, dataSet);
}

void showFlank(const TDataModuleNXS &module, ClientTable &dataSet)
{
    // No range check here, unlike the input rules: any stored Flank value is handed to flankText.
    dataSet.FieldByName(u"AFlank"_s)
        ->setAsString(ActionSteps::flankText(module, dataSet.FieldByName(u"Flank"_s)->AsInteger()));
}

} // namespace

void ScreenRules::buttonTakesScreen(TDataModuleNXS &module, ClientTable &dataSet)
{
    dataSet.FieldByName(u"Screen"_s)->setAsString(textOf(*module.cdsMTNav, u"Screen"_s));
}

void ScreenRules::actionTakesScreenAndButton(TDataModuleNXS &module, ClientTable &dataSet)
{
    const QString screen = textOf(*module.cdsMTNav, u"Screen"_s);
    const QString button = textOf(*module.cdsMTBut, u"Name"_s);
    dataSet.FieldByName(u"Screen"_s)->setAsString(screen);
    dataSet.FieldByName(u"Button"_s)->setAsString(button);
    // Screen and button are joined with no separator: screen "Home" with button "Light" gives the
    // name "HomeLight".
    dataSet.FieldByName(u"Name"_s)->setAsString(screen + button);
}

void ScreenRules::speedActionTakesButton(TDataModuleNXS &module, ClientTable &dataSet)
{
    dataSet.FieldByName(u"Button"_s)->setAsString(textOf(*module.cdsMTSpeedBut, u"Name"_s));
}

void ScreenRules::commActionTakesButton(TDataModuleNXS &module, ClientTable &dataSet)
{
    dataSet.FieldByName(u"Button"_s)->setAsString(textOf(*module.cdsMTCommBut, u"Name"_s));
}

void ScreenRules::actionStoresTelegram(TDataModuleNXS &, ClientTable &dataSet)
{
    const int address = dataSet.FieldByName(u"Aad"_s)->AsInteger();
    // Address 0 means no telegram is stored, and lsb and msb keep their previous values.
    if (address == 0)
        return;
    dataSet.FieldByName(u"lsb"_s)->setAsInteger(address);
    // msb is group plus function code: Agr 3 with Function 32 stores 35.
    dataSet.FieldByName(u"msb"_s)->setAsInteger(dataSet.FieldByName(u"Agr"_s)->AsInteger() +
                                                dataSet.FieldByName(u"Function"_s)->AsInteger());
}

void ScreenRules::buttonFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const ActionReference reference(textOf(dataSet, u"ActionID"_s));
    // Empty references and empty buttons return before any field is written, so caption and
    // indicators keep their old values.
    if (reference.isEmpty() || reference.isEmptyButton())
        return;
    ClientTable &lookup = *module.cdsMTLookup1;
    if (!ActionSteps::findMember(lookup, kScreenLookupOrder, reference.text())) {
        // A reference with no lookup record sets only the caption; Active, IndAd and IndGr are
        // left as they were.
        dataSet.FieldByName(u"ActionCapt"_s)->setAsString(ActionSteps::undefinedMember());
        return;
    }
    // The four fields are read from the lookup's current record after findMember succeeds.
    dataSet.FieldByName(u"ActionCapt"_s)->setAsString(textOf(lookup, u"Name"_s));
    dataSet.FieldByName(u"Active"_s)->setAsBoolean(lookup.FieldByName(u"On_Off"_s)->AsBoolean());
    dataSet.FieldByName(u"IndAd"_s)->setAsInteger(lookup.FieldByName(u"Address"_s)->AsInteger());
    dataSet.FieldByName(u"IndGr"_s)->setAsInteger(lookup.FieldByName(u"Group"_s)->AsInteger());
}

void ScreenRules::screenActionFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const ActionReference reference(textOf(dataSet, u"ActionID"_s));
    if (!reference.isEmpty()) {
        // Screen actions resolve through the screen lookup in its screen order, not through the
        // members lookup.
        ActionSteps::resolveMember(dataSet, *module.cdsMTLookup1, kScreenLookupOrder, u"Agr"_s);
        showFlank(module, dataSet);
    }
    finishAction(module, dataSet, reference);
}

void ScreenRules::memberActionFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const ActionReference reference(textOf(dataSet, u"ActionID"_s));
    if (!reference.isEmpty()) {
        // The screen lookup is put in its order as by the other screen rules; the members lookup is
        // searched in whatever order it has.
        module.cdsMTLookup1->setIndexName(kScreenLookupOrder);
        ActionSteps::resolveMember(dataSet, *module.cdsLookup1, QString(), u"Agr"_s);
        // The flank text is shown only for non-empty references; finishAction then runs in every
        // case.
        showFlank(module, dataSet);
    }
    finishAction(module, dataSet, reference);
}

} // namespace rules
