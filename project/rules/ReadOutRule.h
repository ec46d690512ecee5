#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// Decodes an action read back from a module (cdsReadOut): LSB1 holds the raw trigger with the on/off
// flag in bit 7, MSB the function code in bits 4..7 and the group in bits 0..3. A record whose MSB is
// above 0 counts as on whatever bit 7 says, and then its raw trigger may come out negative; the
// module's read-out has always been shown this way.
class ReadOutRule
{
public:
    static void readOutFields(TDataModuleNXS &module, ClientTable &dataSet);
    // The flank code of a raw trigger value; values without a code stay as they are.
    static int flankOfTrigger(int trigger);
};

} // namespace rules
