#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The shared decoder of action references: turns the ActionID and Function of an action record into
// the target's address (Aad), group (Agr) and name (AName) and the function's text (Afct). Member
// references are resolved in the members lookup cdsLookup1, which the decoder leaves in its
// cdsLookup1IndexMemberID order standing on the member found.
class ActionDecoder
{
public:
    // The calculation handler of every table whose rule is the decoder: names the table in the
    // module's CalcDataSet, then decodes its current record.
    static void calcFields(TDataModuleNXS &module, ClientTable &dataSet);
    // Decodes the current record of the module's CalcDataSet.
    static void CalcActionFields(TDataModuleNXS &module);
    // Decodes the current record of dataSet; the clock rule starts from this.
    static void decode(TDataModuleNXS &module, ClientTable &dataSet);
};

} // namespace rules
