#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The derived fields of the old-generation logic actions (cdsOldLogic) and the relay actions (cdsKWM),
// whose action lists hold internal pauses ("PAUZE", unit digit, length) and, for relays, timer values
// ("RELTIM", value) written into the action reference. Each also shows the action number as the user
// counts it (AActionNr).
class PauseAndTimerRules
{
public:
    static void oldLogicActionFields(TDataModuleNXS &module, ClientTable &dataSet);
    static void relayActionFields(TDataModuleNXS &module, ClientTable &dataSet);
};

} // namespace rules
