#include "project/rules/ReadOutRule.h"

#include "project/rules/ActionSteps.h"
#include "tables/ClientTable.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

constexpr int kOnFlag = 128;

// Raw trigger value -> flank code.
constexpr std::array<std::pair<int, int>, 8> kTriggerFlanks{{
    {1, 0},
    {2, 1},
    {3, 2},
    {4, 3},
    {8, 4},
    {32, 5},
    {64, 9},
    {68, 10},
}};

} // namespace

int ReadOutRule::flankOfTrigger(int trigger)
{
    for (const auto &[raw, flank] : kTriggerFlanks) {
        if (raw == trigger)
            return flank;
    }
    return trigger;
}

void ReadOutRule::readOutFields(TDataModuleNXS &module, ClientTable &dataSet)
{
    const int lsb1 = dataSet.FieldByName(u"LSB1"_s)->AsInteger();
    const int msb = dataSet.FieldByName(u"MSB"_s)->AsInteger();
    int trigger = lsb1;
    const bool on = lsb1 >= kOnFlag || msb > 0;
    if (on)
        trigger -= kOnFlag;
    dataSet.FieldByName(u"On_Off"_s)->setAsBoolean(on);
    dataSet.FieldByName(u"Flank"_s)->setAsInteger(flankOfTrigger(trigger));

    // Taken apart bit by bit from the top: within 0..255 the high and the low nibble; above that the
    // function stays 15, below 0 it is 0 and the group keeps the whole value.
    int group = msb;
    int function = 0;
    for (int bit = 3; bit >= 0; --bit) {
        const int weight = 16 << bit;
        if (group >= weight) {
            group -= weight;
            function += 1 << bit;
        }
    }
    dataSet.FieldByName(u"Function"_s)->setAsInteger(function * 16);
    dataSet.FieldByName(u"Group"_s)->setAsInteger(group);
    dataSet.FieldByName(u"AFct"_s)->setAsString(function == 0 ? u"-"_s
                                                              : ActionSteps::functionText(module, function));
}

} // namespace rules
