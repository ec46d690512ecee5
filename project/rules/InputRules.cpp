/*
 * Fills the derived fields of the two input action tables from each record's ActionID and Flank.
 * Both rules resolve the reference in the members lookup or show a data target, write the flank
 * text, then let the pulse-counter helper overwrite target and flank. ActionSteps::showFunction
 * always runs last. The helpers take field names as arguments because the two tables spell them
 * differently (AGr/AFlank against Agr/Aflank).
 */
#include "project/rules/InputRules.h"

#include "project/TDataModuleNXS.h"
#include "project/rules/ActionReference.h"
#include "project/rules/ActionSteps.h"
#include "tables/ClientTable.h"

using namespace Qt::StringLiterals;

namespace rules {

namespace {

constexpr int kPulseCounterFlank = 5;
// Flank codes past the last list entry up to this one are looked up (and fail); others show nothing.
constexpr int kHighestLookedUpFlank = 255;

// Index name handed to resolveMember so the members lookup is searched by MemberID.
const QString kLookupOrder = u"cdsLookup1IndexMemberID"_s;

// Overwrites address, group, name and flank text, so it must run after any resolve or flank step
// whose output it replaces.
void showPulseCounter(ClientTable &dataSet, const QString &groupField, const QString &flankField,
                      const QString &dashes)
{
    dataSet.FieldByName(u"Aad"_s)->setAsInteger(0);
    dataSet.FieldByName(groupField)->setAsInteger(0);
    dataSet.FieldByName(u"AName"_s)->setAsString(u"Pulsteller"_s);
    dataSet.FieldByName(flankField)->setAsString(dashes);
}

void showFlank(const TDataModuleNXS &module, ClientTable &dataSet, const QString &flankField, int flank)
{
    // A flank of -1 or 300 leaves the flank field as it was; only 0..255 reaches flankText.
    if (flank >= 0 && flank <= kHighestLookedUpFlank)
        dataSet.FieldByName(flankField)->setAsString(ActionSteps::flankText(module, flank));
}

} // namespace

void InputRules::inputActionFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const QString group = u"AGr"_s;
    const QString flankField = u"AFlank"_s;
    const ActionReference reference(dataSet.FieldByName(u"ActionID"_s)->AsString());
    const int flank = dataSet.FieldByName(u"Flank"_s)->AsInteger();
    // An empty ActionID skips the whole block: target, flank and pulse-counter fields keep their
    // previous values.
    if (!reference.isEmpty()) {
        if (reference.isPushPulse() || reference.isDataWord())
            ActionSteps::showDataTarget(dataSet, group);
        else
            ActionSteps::resolveMember(dataSet, *module.cdsLookup1, kLookupOrder, group);
        showFlank(module, dataSet, flankField, flank);
        // Runs after showFlank, so for flank 5 the looked-up text is replaced by "----" and the
        // target by group 0, address 0.
        if (flank == kPulseCounterFlank)
            showPulseCounter(dataSet, group, flankField, u"----"_s);
    }
    // A push-pulse pulse counter shows its data target, with the dashes as its flank.
    if (reference.isPushPulse())
        ActionSteps::showDataTarget(dataSet, group);
    ActionSteps::showFunction(module, dataSet);
}

void InputRules::oldInputActionFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const QString group = u"Agr"_s;
    const QString flankField = u"Aflank"_s;
    const ActionReference reference(dataSet.FieldByName(u"ActionID"_s)->AsString());
    const int flank = dataSet.FieldByName(u"Flank"_s)->AsInteger();
    if (!reference.isEmpty()) {
        // Unlike the newer table, every non-empty reference goes through the member lookup, even
        // push-pulse and data-word ones; their data target is set further down.
        ActionSteps::resolveMember(dataSet, *module.cdsLookup1, kLookupOrder, group);
        showFlank(module, dataSet, flankField, flank);
    } else if (flank == kPulseCounterFlank) {
        // Only reached with an empty reference, so an old pulse counter never carries a member
        // name.
        showPulseCounter(dataSet, group, flankField, u"---"_s);
    } else {
        ActionSteps::showNoTarget(dataSet, group);
    }
    // Comes after member resolution, so for these references the data target overrides the group
    // written by the lookup.
    if (reference.isPushPulse() || reference.isDataWord())
        ActionSteps::showDataTarget(dataSet, group);
    ActionSteps::showFunction(module, dataSet);
}

} // namespace rules
