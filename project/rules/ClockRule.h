#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The derived fields of the real-time clock actions (cdsCUN): those of the shared decoder, except that
// function value 17 shows "****" instead of the text of code 1.
class ClockRule
{
public:
    static void clockActionFields(TDataModuleNXS &module, ClientTable &dataSet);
};

} // namespace rules
