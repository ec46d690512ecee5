#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The rules that are not about module actions: the members table keeps every member on a valid bus
// address and shows its screen member, a search result shows the member it belongs to, and a Nuvo
// player shows the bus member it is tied to. Each resolves a MemberID in the members lookup
// cdsLookup1; a MemberID that names no member shows "Undefined Member" and leaves the address and
// group empty.
class MemberRules
{
public:
    // Before post in cdsMembers: refuses a group outside 0..15 or an address outside 0..255.
    static void memberOnValidAddress(TDataModuleNXS &module, ClientTable &dataSet);
    static void memberScreenFields(TDataModuleNXS &module, ClientTable &dataSet);
    static void searchResultFields(TDataModuleNXS &module, ClientTable &dataSet);
    static void playerFields(TDataModuleNXS &module, ClientTable &dataSet);
};

} // namespace rules
