#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The defaults of a module action record: a new action belongs to the member the members table
// stands on, and every post computes the table's module action key (its field ending in ModuleID)
// from that member's bus address and the action's position. The key is for display only: nothing
// rests on it, and two actions may share one (group 1 address 0 action 5 and group 0 address 100
// action 5 both give 105).
class RecordDefaults
{
public:
    // After insert: MemberID of the members table's current record.
    static void takeCurrentMember(TDataModuleNXS &module, ClientTable &dataSet);
    // Before post: Group × 100 + Address + ActionNr.
    static void keyFromActionNr(TDataModuleNXS &module, ClientTable &dataSet);
    // Before post: Group × 100 + Address + 5 × (Switch − 1) + Register + 1.
    static void keyFromSwitchAndRegister(TDataModuleNXS &module, ClientTable &dataSet);
};

} // namespace rules
