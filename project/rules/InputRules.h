#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The derived fields of the input module actions (cdsZOQ) and the old-generation input actions
// (cdsInOld). Their actions carry a flank, and flank 5 marks a pulse counter, shown as "Pulsteller"
// with target group and address 0. The two tables differ on purpose in when they show a pulse
// counter: cdsZOQ for actions with a reference, with four dashes as flank text; cdsInOld for actions
// without one, with three.
class InputRules
{
public:
    static void inputActionFields(TDataModuleNXS &module, ClientTable &dataSet);
    static void oldInputActionFields(TDataModuleNXS &module, ClientTable &dataSet);
};

} // namespace rules
