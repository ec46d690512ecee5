#pragma once

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The rules of the screen tables of the mobile and touch panels: new buttons and actions take their
// screen and button from the records their masters stand on, a screen action stores the two bytes of
// its bus telegram when posted, and buttons and actions show the member they name.
class ScreenRules
{
public:
    // After insert into cdsMTBut: the navigation record's Screen.
    static void buttonTakesScreen(TDataModuleNXS &module, ClientTable &dataSet);
    // After insert into cdsMTAct: Screen, Button and Name (the two run together) from the masters.
    static void actionTakesScreenAndButton(TDataModuleNXS &module, ClientTable &dataSet);
    // After insert into cdsMTSpeedAct and cdsMTCommAct: the button's Name.
    static void speedActionTakesButton(TDataModuleNXS &module, ClientTable &dataSet);
    static void commActionTakesButton(TDataModuleNXS &module, ClientTable &dataSet);
    // Before post in cdsMTAct: lsb and msb from the resolved target, unless its address is 0.
    static void actionStoresTelegram(TDataModuleNXS &module, ClientTable &dataSet);

    // The three button tables: the name, state, address and group of the screen member shown.
    static void buttonFields(TDataModuleNXS &module, ClientTable &dataSet);
    // cdsMTAct: the target resolved in the screen member lookup cdsMTLookup1.
    static void screenActionFields(TDataModuleNXS &module, ClientTable &dataSet);
    // cdsMTSpeedAct, cdsMTCommAct and cdsMTReact: the target resolved in the members lookup cdsLookup1.
    static void memberActionFields(TDataModuleNXS &module, ClientTable &dataSet);
};

} // namespace rules
