/*
 * Holds every project table layout as text in the layout notation and parses it once into
 * TableLayout values. Sources come in three groups: members and action tables, screen tables, and
 * look-up and auxiliary tables. buildLayouts joins them in that order, handing the members' stored
 * field text on to cdsLookup, and layoutOf parses each Source through LayoutNotation. all() builds
 * the list on first use and keeps it; find and dataLinks only read it. A malformed text therefore
 * throws LayoutNotationError from the first call of all().
 */
#include "project/layouts/TableLayouts.h"

#include "project/layouts/LayoutNotation.h"

using namespace Qt::StringLiterals;

namespace TableLayouts {
namespace {

// One table written in the layout notation. master is "<data link> <detail field>[=<master field>]".
struct Source
{
    // The only member without a default, so a designated initializer may name just it, as the font
    // and status tables do.
    QString name;
    // Non-empty: dataLinks offers a link of this name presenting the table, which other tables'
    // master links can name.
    QString dataLink{};
    // Empty text gives no stored fields, as for cdsMTLookup1 and cdsIncoming.
    QString stored{};
    QString objects{};
    QString indexes{};
    // Copied as is; it is not checked against the index names here.
    QString activeIndex{};
    QString master{};
    bool filterNoCase = false;
    // Turned off only by the relay tables.
    bool autoCalcFields = true;
};

MasterLinkDef masterLinkOf(const Source &source)
{
    // An empty master text gives a default MasterLinkDef, whose empty dataLink means no master.
    if (source.master.isEmpty())
        return {};
    // A single space separates link and field, so a double space yields an empty part and three
    // parts, which is refused.
    const QStringList parts = source.master.split(u' ');
    // value(1) gives an empty string when the field part is missing, so fields[0] below always
    // exists; the size check then refuses that text.
    const QStringList fields = parts.value(1).split(u'=');
    if (parts.size() != 2 || fields.size() > 2)
        throw LayoutNotationError(u"malformed master link of "_s + source.name);
    // "dsMembers MemberID" gives link dsMembers with master and detail field MemberID; "dsMTBut
    // Button=Name" gives master field Name and detail field Button.
    return {parts[0], fields.value(1, fields[0]), fields[0]};
}

// Each of the three parse calls may throw; nothing is caught here.
TableLayout layoutOf(const Source &source)
{
    TableLayout layout;
    layout.name = source.name;
    layout.dataLink = source.dataLink;
    layout.storedFields = LayoutNotation::storedFields(source.stored);
    layout.fieldObjects = LayoutNotation::fieldObjects(source.objects);
    layout.indexes = LayoutNotation::indexes(source.indexes);
    layout.activeIndex = source.activeIndex;
    layout.master = masterLinkOf(source);
    layout.filterCaseInsensitive = source.filterNoCase;
    layout.autoCalcFields = source.autoCalcFields;
    return layout;
}

// The twelve standard action tables share one layout and differ in a few widths and spellings.
struct StandardActionTable
{
    QString code;        // the table is cds<code>
    QString storedKey;   // the stored key field
    QString objectKey;   // the key field object
    int storedNameWidth; // AName
    int storedDataWidth; // DataName
    int dataObjectWidth; // DataName object
    // DAW, FOT and VOY spell the object ActionNR; the stored field stays ActionNr for all twelve.
    QString actionNr;    // how the ActionNr object is spelled
    QString index;
    // Only FOT sets this.
    bool displayWidth40; // AName and DataName show 40 characters
    // Only YAB has one, dsYAB.
    QString dataLink;
};

Source standardActionTable(const StandardActionTable &t)
{
    // Appended to both the AName and the DataName objects through %4, e.g. FOT's "DataName
    // text(40) display(40)".
    const QString display = t.displayWidth40 ? u" display(40)"_s : QString();
    // Each chained arg fills the lowest marker left: stored gets %1 the key, %2 the AName width,
    // %3 the DataName width. For HAQ that is "HAQModuleID text(20)", "AName text(40)", "DataName
    // text(40)", while its DataName object gets text(50).
    return {
        .name = u"cds"_s + t.code,
        .dataLink = t.dataLink,
        .stored = u"%1 text(20), MemberID text(20), ActionID text(20), Function int32, On_Off Boolean, "
                  "ActionNr int32, Aad int32, Agr int32, Afct text(20), AName text(%2), DataAd int32, "
                  "DataGr int32, DataName text(%3)"_s.arg(t.storedKey)
                      .arg(t.storedNameWidth)
                      .arg(t.storedDataWidth),
        .objects = u"%1 text(20), MemberID text(20), ActionID text(20), Function int32, On_Off Boolean, "
                   "%2 int32, Aad int32 calc, Agr int32 calc, Afct text(20) calc, AName text(40) calc%4, "
                   "DataAd int32, DataGr int32, DataName text(%3)%4"_s.arg(t.objectKey, t.actionNr)
                       .arg(t.dataObjectWidth)
                       .arg(display),
        .indexes = t.index + u" MemberID;ActionNr"_s,
        .activeIndex = t.index,
        .master = u"dsMembers MemberID"_s,
        .filterNoCase = true,
    };
}

// cdsMembers must stay first: buildLayouts takes sources.first().stored as the members' stored
// text for cdsLookup.
QList<Source> memberAndActionTables()
{
    // Shared by the stored fields and the objects of cdsMembers; Param1..16 expands to 16 Boolean
    // fields.
    const QString memberSettings =
        u"Param1..16 Boolean, AndText text(50), OrText text(50), CyclusText text(50)"_s;
    // cdsMembers adds a name and a version index to these three.
    const QString membersIndexes =
        u"cdsMembersIndexGA Group;Address, cdsMembersIndexGADesc Group;Address desc, "
        "cdsMembersIndexMemberID MemberID"_s;
    // Old input and old infrared actions share everything after their key field.
    const QString oldInputStored =
        u"MemberID text(20), Switch int32, Register int32, ActionID text(20), In_Out int32, Function int32, "
        "Flank int32, On_Off Boolean, DataAd int32, DataGr int32, DataName text(20), ActionNr int32"_s;
    // Paired with oldInputStored; both go after the key field, which is spelled per table.
    const QString oldInputObjects =
        u"MemberID text(20), Switch int32, Register int32, ActionID text(20), In_Out int32, Function int32, "
        "Flank int32, On_Off Boolean, Aad int32 calc, Agr int32 calc, Afct text(20) calc, AName text(40) "
        "calc, "
        "DataAd int32, DataGr int32, DataName text(50), Aflank text(25) calc, ActionNr int32"_s;
    // Relay tables turn auto-calculation off, so their calculated fields are refreshed only when a
    // record is fetched.
    const auto relayTable = [](const QString &name) {
        return Source{
            .name = name,
            .stored =
                u"KwmModuleID int32, MemberID text(20), ActionID text(20), Function int32, On_Off Boolean, "
                "ActionNr int32, DataAd int32, DataGr int32, DataName text(50)"_s,
            .objects =
                u"KWMModuleID int32, MemberID text(20), ActionID text(20), Function int32, "
                "On_Off Boolean, ActionNr int32, Aad int32 calc, Agr int32 calc, Afct text(20) calc, "
                "AName text(40) calc, DataAd int32, DataGr int32, DataName text(50), AActionNr int32 calc"_s,
            .indexes = u"cdsKWMIndexAction MemberID;ActionNr"_s,
            .activeIndex = u"cdsKWMIndexAction"_s,
            .master = u"dsMembers MemberID"_s,
            .filterNoCase = true,
            .autoCalcFields = false,
        };
    };

    // Seeded with cdsMembers alone; the standard and the remaining action tables are appended
    // after it.
    QList<Source> tables{
        {
            .name = u"cdsMembers"_s,
            .dataLink = u"dsMembers"_s,
            .stored =
                u"MemberID text(20), Name text(100), Group int32, Address int32, Version text(20), "
                "AdditionalInfo text(100), MemberType int32, PowerInfo text(30), Picture text(30), "_s +
                memberSettings +
                u", ScreenAddress int32, ScreenGroup int32, On_Off Boolean, ScreenID text(20), Pins int32, "
                "ModInfo1..20 int32"_s,
            .objects = u"MemberID text(20), Name text(100), Group int32, Address int32, ModInfo1..20 int32, "
                       "Pins int32, Version text(20), AdditionalInfo text(100), MemberType int32, "
                       "PowerInfo text(30), Picture text(30), "_s +
                       memberSettings +
                       u", On_Off Boolean, ScreenID text(20), ScreenName text(40) calc display(40), "
                       "ScreenGroup int32 calc, ScreenAddress int32 calc"_s,
            .indexes = membersIndexes + u", cdsMembersIndexName Name, cdsMembersIndexVersion Version"_s,
            .activeIndex = u"cdsMembersIndexGA"_s,
            .filterNoCase = true,
        },
    };
    // Positional order: code, stored key, object key, AName, DataName and DataName-object widths,
    // ActionNr spelling, index, display flag, data link. BOS spells its stored key BOsModuleID and
    // its object key BOSModuleID.
    const QList<StandardActionTable> standard{
        {u"HAQ"_s,
         u"HAQModuleID"_s,
         u"HAQModuleID"_s,
         40,
         40,
         50,
         u"ActionNr"_s,
         u"cdsHAQIndex1"_s,
         false,
         {}},
        {u"DAW"_s,
         u"DAWModuleID"_s,
         u"DAWModuleID"_s,
         20,
         20,
         20,
         u"ActionNR"_s,
         u"cdsDAWIndex"_s,
         false,
         {}},
        {u"FOT"_s,
         u"FOTModuleID"_s,
         u"FOTModuleID"_s,
         20,
         20,
         40,
         u"ActionNR"_s,
         u"cdsFOTIndex1"_s,
         true,
         {}},
        {u"VOY"_s,
         u"VOYModuleID"_s,
         u"VOYModuleID"_s,
         40,
         40,
         20,
         u"ActionNR"_s,
         u"cdsVOYIndex1"_s,
         false,
         {}},
        {u"MVZ"_s,
         u"MVZModuleID"_s,
         u"MVZModuleID"_s,
         40,
         40,
         50,
         u"ActionNr"_s,
         u"cdsMVZIndex1"_s,
         false,
         {}},
        {u"Lxa1C"_s,
         u"Lxa1CModuleID"_s,
         u"Lxa1CModuleID"_s,
         40,
         20,
         50,
         u"ActionNr"_s,
         u"cdsLxa1CIndex1"_s,
         false,
         {}},
        {u"WUR"_s,
         u"WURModuleID"_s,
         u"WURModuleID"_s,
         40,
         40,
         40,
         u"ActionNr"_s,
         u"cdsWURIndex1"_s,
         false,
         {}},
        {u"YAB"_s, u"YABModuleID"_s, u"YABModuleID"_s, 40, 40, 40, u"ActionNr"_s, u"cdsYABIndex1"_s, false,
         u"dsYAB"_s},
        {u"PXL"_s,
         u"PXLModuleID"_s,
         u"PXLModuleID"_s,
         40,
         20,
         40,
         u"ActionNr"_s,
         u"cdsPXLIndex1"_s,
         false,
         {}},
        {u"BOS"_s,
         u"BOsModuleID"_s,
         u"BOSModuleID"_s,
         40,
         40,
         50,
         u"ActionNr"_s,
         u"cdsBOSIndex1"_s,
         false,
         {}},
        {u"JEW"_s,
         u"JEWModuleID"_s,
         u"JEWModuleID"_s,
         40,
         40,
         50,
         u"ActionNr"_s,
         u"cdsJEWIndex1"_s,
         false,
         {}},
        {u"CH7"_s,
         u"CH7ModuleID"_s,
         u"CH7ModuleID"_s,
         40,
         40,
         50,
         u"ActionNr"_s,
         u"cdsCH7Index1"_s,
         false,
         {}},
    };
    // Appended in list order, so the standard tables follow cdsMembers as entries 1 to 12.
    for (const StandardActionTable &table : standard)
        tables.append(standardActionTable(table));

    // Tables that differ too much from the standard layout, each written out in full.
    tables += QList<Source>{
        {
            .name = u"cdsCUN"_s,
            .stored =
                u"CUNModuleID int32, MemberID text(20), Switch int32, Register int32, Function int32, "
                "Flank int32, ActionID text(20), On_Off Boolean, DataAd int32, DataGr int32, "
                "DataName text(50), ActionNr int32, Min int32, Hrs int32, Dow int32, Day int32, Mon int32, "
                "ActionInfo text(20), ADow text(20)"_s,
            .objects =
                u"CUNModuleID int32, MemberID text(20), Switch int32, Register int32, ActionID text(20), "
                "Function int32, On_Off Boolean, Aad int32 calc, Agr int32 calc, Afct text(20) calc, "
                "AName text(40) calc, DataAd int32, DataGr int32, DataName text(50), ActionNr int32, "
                "Min int32, Hrs int32, Dow int32, Day int32, Mon int32, ActionInfo text(20), "
                "ADow text(20), Flank int32"_s,
            .indexes = u"cdsCUNModuleSwitchRegister MemberID;Switch;Register"_s,
            .activeIndex = u"cdsCUNModuleSwitchRegister"_s,
            .master = u"dsMembers MemberID"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsZOQ"_s,
            .stored = u"ZoqModuleID int32, MemberID text(20), Switch int32, Register int32, Function int32, "
                      "Flank int32, ActionID text(20), On_Off Boolean, DataAd int32, DataGr int32, "
                      "DataName text(50), ActionNr int32, ZoqMemo memo"_s,
            .objects = u"ZoqModuleID int32, MemberID text(20), Switch int32, Register int32, Function int32, "
                       "Flank int32, ActionID text(20), On_Off Boolean, DataAd int32, DataGr int32, "
                       "DataName text(50), ActionNr int32, ZoqMemo memo, Aad int32 calc, AGr int32 calc, "
                       "Afct text(20) calc, AName text(100) calc display(40), AFlank text(20) calc"_s,
            .indexes = u"cdsZOQSwitchRegister MemberID;Switch;Register, cdsZOQIndex1 MemberID;ActionNr"_s,
            .activeIndex = u"cdsZOQIndex1"_s,
            .master = u"dsMembers MemberID"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsInOld"_s,
            .stored = u"ZOQModuleID int32, "_s + oldInputStored,
            .objects = u"ZOQModuleID int32, "_s + oldInputObjects,
            .indexes = u"cdsInOldIndexSwitchRegister MemberID;Switch;Register"_s,
            .activeIndex = u"cdsInOldIndexSwitchRegister"_s,
            .master = u"dsMembers MemberID"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsOldRC5"_s,
            .stored = u"OLDRC5ModuleID int32, "_s + oldInputStored,
            .objects = u"OldRC5ModuleID int32, "_s + oldInputObjects,
            .indexes = u"cdsOldRC5IndexSwitch MemberID;Switch;ActionNr, "
                       "cdsOldRC5IndexActionNr MemberID;ActionNr;Switch"_s,
            .activeIndex = u"cdsOldRC5IndexSwitch"_s,
            .master = u"dsMembers MemberID"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsOldLogic"_s,
            .stored = u"OldLogicModuleID int32, MemberID text(20), ActionID text(20), Function int32, "
                      "On_Off Boolean, ActionNr int32, DataAd int32, DataGr int32, DataName text(50)"_s,
            .objects =
                u"OldLogicModuleID int32, MemberID text(20), ActionID text(20), Function int32, "
                "On_Off Boolean, ActionNr int32, Aad int32 calc, Agr int32 calc, Afct text(20) calc, "
                "AName text(40) calc, DataAd int32, DataGr int32, DataName text(50), AActionNr int32 calc"_s,
            // Two actions of one member never share an action number.
            .indexes = u"cdsOldLogicIndexAction MemberID;ActionNr primary unique"_s,
            .activeIndex = u"cdsOldLogicIndexAction"_s,
            .master = u"dsMembers MemberID"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsOldDim"_s,
            .stored =
                u"OLDDimModuleID int32, MemberID text(20), ActionID text(20), Function int32, Flank int32, "
                "On_Off Boolean, DataAd int32, DataGr int32, DataName text(40), ActionNr int32"_s,
            // The stored Flank has no object: files carry it, the table does not show it.
            .objects =
                u"OldDimModuleID int32, MemberID text(20), ActionID text(20), Function int32, "
                "On_Off Boolean, Aad int32 calc, Agr int32 calc, Afct text(20) calc, AName text(40) calc, "
                "DataAd int32, DataGr int32, DataName text(50), ActionNr int32"_s,
            .indexes = u"cdsOldDimIndex1 MemberID;ActionNr"_s,
            .activeIndex = u"cdsOldDimIndex1"_s,
            .master = u"dsMembers MemberID"_s,
            .filterNoCase = true,
        },
        relayTable(u"cdsKWM"_s),
        // A second relay table with the same layout and no rules; its calculated fields stay empty.
        relayTable(u"cdsKWMLookupLoop"_s),
    };
    // Holds cdsMembers, the twelve standard tables and the eight tables added above.
    return tables;
}

// The navigation screens, their three kinds of buttons with their actions, the reaction and
// settings tables and tables loaded from files.
QList<Source> screenTables()
{
    // Stored layout shared by cdsMTBut, cdsMTSpeedBut and cdsMTCommBut.
    const QString buttonStored =
        u"Name text(20), Screen text(20), Caption text(50), ActionCapt text(50), ButCap text(50), Active "
        u"Boolean, "
        "ActionID text(20), Indexer int32, StartIt text(100), BtnName text(50), Group int32, Address int32, "
        "Dim int32, Left int32, Top int32, Width int32, Height int32, GlyphOn text(100), GlyphOff text(100)"_s;
    // In the objects ActionCapt and Active are calculated, and IndAd and IndGr exist only here.
    const QString buttonObjects =
        u"Name text(20), Screen text(20), Caption text(50), ActionCapt text(50) calc display(50), ButCap "
        u"text(50), "
        "Active Boolean calc, ActionID text(20), Indexer int32, StartIt text(100) display(100), BtnName "
        "text(50), "
        "Group int32, Address int32, Dim int32, Left int32, Top int32, Width int32, Height int32, "
        "GlyphOn text(100), GlyphOff text(100), IndAd int32 calc, IndGr int32 calc"_s;
    const QString actionStored =
        u"Name text(20), Button text(20), Screen text(20), Register int32, ActionID text(20), Function "
        u"int32, "
        "Flank int32, On_Off Boolean, DataAd int32, DataGr int32, DataName text(20), lsb int32, msb int32"_s;
    // Objects are actionHead, a calculated block and actionTail, so only the calculated block
    // differs between the action tables.
    const QString actionHead = u"Name text(20), Button text(20), Screen text(20), Register int32, "
                               "ActionID text(20), Function int32, Flank int32, On_Off Boolean, "_s;
    const QString actionTail = u", DataAd int32, DataGr int32, DataName text(20), lsb int32, msb int32"_s;
    // Index and active index are named after the table: "cdsMTAct" gives "cdsMTActIndex1
    // Button;Register" and master "dsMTBut Button=Name", so each action's Button follows the Name
    // of the current button.
    const auto buttonActions = [&](const QString &name, const QString &calculated, const QString &master,
                                   bool filterNoCase) {
        return Source{
            .name = name,
            .stored = actionStored,
            .objects = actionHead + calculated + actionTail,
            .indexes = name + u"Index1 Button;Register"_s,
            .activeIndex = name + u"Index1"_s,
            .master = master + u" Button=Name"_s,
            .filterNoCase = filterNoCase,
        };
    };
    // The two blocks hold the same five calculated fields; only the place of AFct differs.
    // cdsMTAct takes the first, the speed and command actions the last.
    const QString calculatedFctFirst =
        u"Aad int32 calc, Agr int32 calc, AFct text(20) calc, AName text(50) calc, "
        "AFlank text(40) calc"_s;
    const QString calculatedFctLast = u"Aad int32 calc, Agr int32 calc, AName text(50) calc, "
                                      "AFlank text(40) calc, AFct text(20) calc"_s;

    // cdsMTNav has no master; cdsMTBut follows it through "dsMTNav Screen", so Screen is both
    // master and detail field.
    return {
        {
            .name = u"cdsMTNav"_s,
            .dataLink = u"dsMTNav"_s,
            .stored =
                u"Name text(20), Screen text(20), Caption text(40), Top int32, Left int32, Width int32, "
                "Height int32, Button Boolean, Image text(150), Indexer int32"_s,
            .objects = u"Name text(20), Screen text(20), Caption text(40), Button Boolean, Indexer int32, "
                       "Top int32, Left int32, Width int32, Height int32, Image text(150)"_s,
            .indexes = u"cdsMTNavIndexer Indexer"_s,
            .activeIndex = u"cdsMTNavIndexer"_s,
        },
        {
            .name = u"cdsMTBut"_s,
            .dataLink = u"dsMTBut"_s,
            .stored = buttonStored,
            .objects = buttonObjects,
            .indexes = u"cdsMTButIndex1 Screen;Indexer"_s,
            .activeIndex = u"cdsMTButIndex1"_s,
            .master = u"dsMTNav Screen"_s,
        },
        {
            .name = u"cdsMTSpeedBut"_s,
            .dataLink = u"dsMTSpeedBut"_s,
            .stored = buttonStored,
            .objects = buttonObjects,
            .indexes = u"cdsMTSpeedButIndex1 Indexer"_s,
            .activeIndex = u"cdsMTSpeedButIndex1"_s,
        },
        {
            .name = u"cdsMTCommBut"_s,
            .dataLink = u"dsMTCommBut"_s,
            .stored = buttonStored,
            .objects = buttonObjects,
            .indexes = u"cdsMTCommButIndex1 Indexer"_s,
            .activeIndex = u"cdsMTCommButIndex1"_s,
        },
        buttonActions(u"cdsMTAct"_s, calculatedFctFirst, u"dsMTBut"_s, false),
        buttonActions(u"cdsMTSpeedAct"_s, calculatedFctLast, u"dsMTSpeedBut"_s, true),
        buttonActions(u"cdsMTCommAct"_s, calculatedFctLast, u"dsMTCommBut"_s, true),
        {
            .name = u"cdsMTReact"_s,
            .stored = u"ActionID text(20), Function int32, Flank int32, On_Off Boolean, DataAd int32, "
                      "DataGr int32, DataName text(20), PCFunct text(20), StartIt1..4 text(100)"_s,
            .objects =
                u"ActionID text(20), Function int32, Flank int32, On_Off Boolean, Aad int32 calc, "
                "Agr int32 calc, AFct text(20) calc, AName text(50) calc, AFlank text(40) calc, "
                "DataAd int32, DataGr int32, DataName text(50), PCFunct text(20), StartIt1..4 text(100)"_s,
            .indexes = u"cdsMTReactIndex1 ActionID"_s,
        },
        {
            .name = u"cdsMTSettings"_s,
            .stored = u"ProjectName text(200), Comfort1..4 text(20)"_s,
            .objects = u"ProjectName text(20), Comfort1..4 text(20)"_s,
        },
        {
            .name = u"cdsMTLookup1"_s,
            .objects = u"MemberID text(20), Group int32, Address int32, Name text(100), On_Off Boolean"_s,
            .indexes = u"cdsMTLookUp1Index1 MemberID"_s,
            .activeIndex = u"cdsMTLookUp1Index1"_s,
        },
        {
            .name = u"cdsMTAddMembers"_s,
            .stored = u"MemberID text(20), Name text(100), Group int32, Address int32, ModInfo1..20 int32, "
                      "Pins int32, Version text(20), AdditionalInfo text(100), MemberType int32, "
                      "PowerInfo text(30), Picture text(30), Param1..16 Boolean, AndText text(50), "
                      "OrText text(50), CyclusText text(50), ScreenAddress int32, ScreenGroup int32, "
                      "On_Off Boolean, ScreenID text(20)"_s,
            .objects =
                u"MemberID text(20), Name text(100), Group int32, Address int32, ModInfo1..20 int32, "
                "Pins int32, Version text(20), AdditionalInfo text(100), MemberType int32, "
                "PowerInfo text(30), Picture text(30), Param1..16 Boolean, AndText text(50), "
                "OrText text(50), CyclusText text(50), ScreenAddress int32 calc, ScreenGroup int32 calc, "
                "On_Off Boolean, ScreenID text(20), ScreenName text(20) calc"_s,
            .indexes = u"cdsMembersIndexGA Group;Address, cdsMembersIndexGADesc Group;Address desc, "
                       "cdsMembersIndexMemberID MemberID"_s,
            .activeIndex = u"cdsMembersIndexGA"_s,
            .filterNoCase = true,
        },
        // No structure of their own: they take the columns of the file they are loaded from.
        {.name = u"cdsMTStatus"_s},
        {.name = u"cdsMTButFont"_s},
        {.name = u"cdsMTSpeedButFont"_s},
        {.name = u"cdsMTCommButFont"_s},
    };
}

// Mac, then six fields per slot for slots 1 to 8: Title1, Var1, Counter1, Parent1, URL1, Vol1, and
// so on, 49 fields in all.
QString nuvoFavouriteFields()
{
    QString fields = u"Mac text(40)"_s;
    // Every %1 takes the same slot number.
    for (int slot = 1; slot <= 8; ++slot)
        fields +=
            u", Title%1 text(100), Var%1 text(4000), Counter%1 int32, Parent%1 text(4000), URL%1 text(400), "
            "Vol%1 int32"_s.arg(slot);
    return fields;
}

// membersStored is the stored text of cdsMembers, which cdsLookup reuses so that both tables store
// the same columns.
QList<Source> lookupAndAuxiliaryTables(const QString &membersStored)
{
    // Shared by cdsLookup1 and cdsFindAction, as are the objects and indexes below; Group is int16
    // here, while cdsMembers has int32.
    const QString lookupStored =
        u"MemberID text(20), Name text(100), Group int16, Address int32, Version text(20), "
        "AdditionalInfo text(100), MemberType int32, PowerInfo text(30), Picture text(30), Param1..16 "
        "Boolean, "
        "AndText text(50), OrText text(50), CyclusText text(50), ScreenAddress int32, ScreenGroup int32, "
        "On_Off Boolean"_s;
    const QString lookupObjects = u"MemberID text(20), Group int16, Address int32, Name text(100), "
                                  "On_Off Boolean, Version text(20)"_s;
    // Name is indexed case-insensitively; the last entry reuses the index name of cdsMembers.
    const QString lookupIndexes = u"cdsLookup1IndexMemberID MemberID, cdsLookup1IndexGA Group;Address, "
                                  u"cdsLookup1IndexName Name nocase, "
                                  "cdsLookup1IndexVersion Version, cdsMembersIndexGA Group;Address"_s;
    // Both bus monitor tables share these; the first orders Nr descending, and both compare Nr
    // case-insensitively.
    const QString busMonitorIndexes =
        u"cdsBusMonitorIndex-ID Nr desc nocase, cdsBusMonitorIndexID Nr nocase"_s;

    // cdsLookup has stored fields only; with no objects its columns come from those definitions.
    return {
        {
            .name = u"cdsLookup"_s,
            .dataLink = u"dsLookup"_s,
            .stored = membersStored,
            .indexes = u"cdsLookupIndexGA Group;Address;Version, cdsLookupIndexVersion Version, "
                       "cdsLookupIndexGADesc Group;Address desc, cdsLookupIndexMemberID MemberID"_s,
            .activeIndex = u"cdsLookupIndexGA"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsLookup1"_s,
            .stored = lookupStored,
            .objects = lookupObjects,
            .indexes = lookupIndexes,
            .activeIndex = u"cdsLookup1IndexName"_s,
        },
        {
            .name = u"cdsFindAction"_s,
            .stored = lookupStored,
            .objects = lookupObjects,
            .indexes = lookupIndexes,
            .activeIndex = u"cdsLookup1IndexName"_s,
        },
        {
            .name = u"cdsBusMonitor"_s,
            .stored = u"Nr int32, Date text(20), Time text(20), Aad int32, Agr int32, AName text(50), "
                      "AFct text(20), ts time"_s,
            .objects = u"Date text(20), Aad int32, Agr int32, AName text(20), AFct text(20), Time text(20), "
                       "Nr int32 autoinc"_s,
            .indexes = busMonitorIndexes,
            .filterNoCase = true,
        },
        {
            .name = u"cdsReadBusMonitor"_s,
            .stored =
                u"Nr int32, Date date, Time time, Aad int32, Agr int32, AName text(50), AFct text(20)"_s,
            .objects = u"Nr int32, Date text(20), Time text(20), Aad int32, Agr int32, AName text(20), "
                       "AFct text(20)"_s,
            .indexes = busMonitorIndexes,
            .filterNoCase = true,
        },
        {
            .name = u"cdsReadOut"_s,
            .stored = u"LSB int32, MSB int32, LSB1 int32, LSB2 int32, OK text(20), Function int32"_s,
            .objects =
                u"LSB int32, MSB int32, LSB1 int32, LSB2 int32, Function int32 calc, Group int32 calc, "
                "On_Off Boolean calc, Flank int32 calc, Ok text(20), AFct text(20) calc"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsIncoming"_s,
            .objects = u"MemberID text(20), Group int16, Address int32, Name text(100), On_Off Boolean"_s,
        },
        {
            .name = u"cdsSearch"_s,
            .stored = u"DataSet text(20), Location text(100), Function text(20), ActionNr int32, "
                      "MemberID text(20), AName text(100), Aad text(5), Agr text(5), ActionID text(20)"_s,
            .objects = u"DataSet text(20), Location text(100), Function text(20), ActionNr int32, "
                       "AName text(20) calc, Aad text(20) calc, Agr text(20) calc, MemberID text(20), "
                       "ActionID text(20)"_s,
        },
        {
            .name = u"cdsEXTMSG"_s,
            .stored =
                u"SelectionID text(20), ActionID text(20), Function int32, Flank int32, On_Off Boolean, "
                "Aad int32, Agr int32, AFct text(20), AName text(50), AFlank text(40), DataAd int32, "
                "DataGr int32, DataName text(20), TheString text(200), MAccount text(50), MHost text(30), "
                "MUserName text(50), MPassword text(40), MRecipients text(200), MSubject text(50), "
                "MBody text(200), InOut text(20), Register int32, Indexer int32"_s,
            .objects = u"ActionID text(20), Function int32, Flank int32, On_Off Boolean, Aad int32 calc, "
                       "Agr int32 calc, AFct text(20) calc, AName text(50) calc, AFlank text(40) calc, "
                       "DataAd int32, DataGr int32, DataName text(20), MAccount text(100), MHost text(30), "
                       "MUserName text(50), MPassWord text(40), MRecipients text(200), MSubject text(50), "
                       "MBody text(200), SelectionID text(20), InOut text(20), Register int32, "
                       "TheString text(200), Indexer int32"_s,
            .indexes = u"cdsEXTMSGIndex1 SelectionID;Register"_s,
            .activeIndex = u"cdsEXTMSGIndex1"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsNuvoPlayers"_s,
            .dataLink = u"dsNuvoPlayers"_s,
            .stored =
                u"Mac text(30), IP text(30), NuvoName text(100), Address int32, Group int32, Name text(200), "
                "MemberID text(20)"_s,
            .objects =
                u"Mac text(30), IP text(30), NuvoName text(100), Address int32 calc, Group int32 calc, "
                "Name text(200) calc, MemberID text(20)"_s,
            .indexes = u"cdsNuvoPlayersIndex1 Name nocase"_s,
            .activeIndex = u"cdsNuvoPlayersIndex1"_s,
            .filterNoCase = true,
        },
        {
            .name = u"cdsNuvoFavorites"_s,
            .dataLink = u"dsNuvoFavorites"_s,
            .stored = nuvoFavouriteFields(),
            .indexes = u"cdsFavoritesIndex1 Mac nocase"_s,
            .activeIndex = u"cdsFavoritesIndex1"_s,
            .master = u"dsNuvoPlayers Mac"_s,
            .filterNoCase = true,
        },
    };
}

// The order of the three groups is the order of all(), dataLinks and find's search.
QList<TableLayout> buildLayouts()
{
    QList<Source> sources = memberAndActionTables();
    // Taken before the other groups are appended, while sources still starts with cdsMembers.
    const QString membersStored = sources.first().stored;
    sources += screenTables();
    sources += lookupAndAuxiliaryTables(membersStored);

    QList<TableLayout> layouts;
    // Any malformed source throws out of here, so no partial list is ever returned.
    for (const Source &source : sources)
        layouts.append(layoutOf(source));
    return layouts;
}

} // namespace

const QList<TableLayout> &all()
{
    // A function-local static is built once, also when threads race; if buildLayouts throws, the
    // next call tries again.
    static const QList<TableLayout> layouts = buildLayouts();
    return layouts;
}

// A linear scan comparing names exactly and case-sensitively; the pointer stays valid because the
// static list never changes. Returns nullptr when no table has that name.
const TableLayout *find(const QString &tableName)
{
    for (const TableLayout &layout : all()) {
        if (layout.name == tableName)
            return &layout;
    }
    return nullptr;
}

// One entry per layout with a data link, in list order: dsMembers, dsYAB, the four screen links,
// dsLookup, dsNuvoPlayers and dsNuvoFavorites. Each pairs the link name with the name of the table
// it presents.
QList<DataLinkDef> dataLinks()
{
    QList<DataLinkDef> links;
    for (const TableLayout &layout : all()) {
        if (!layout.dataLink.isEmpty())
            links.append({layout.dataLink, layout.name});
    }
    return links;
}

} // namespace TableLayouts
