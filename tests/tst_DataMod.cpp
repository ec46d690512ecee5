/*
 * Tests for TDataModuleNXS, each of which builds its own module over a TempProgramDir and checks
 * what the constructor and the created tables do. The first group checks the text lists: function
 * and flank texts, with overrides from Functions.ini and Flanks.ini beside the program, plus the
 * module, version, language and day lists. The second group checks every client table made from
 * TableLayouts. Tests there create datasets, post rows through Append and Post, switch indexes and
 * move master rows. Saving and loading round trips are read back with readPacket to see what the
 * file really holds. Tests share no module; only the current directory is changed, and it is
 * restored inside the one test that changes it.
 */
#include "project/DataMod.h"

#include "platform/TableError.h"
#include "project/TableLayouts.h"
#include "support/TempProgramDir.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// QtTest runs each private slot as one test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestDataMod : public QObject
{
    Q_OBJECT
private slots:
    void withoutIniFilesTheListsHoldTheBuiltInTexts();
    void iniFilesOverrideTexts_data();
    void iniFilesOverrideTexts();
    void readsOnlyTheFilesBesideTheProgram();
    void startValues();
    void moduleListPairsCodesWithDescriptions_data();
    void moduleListPairsCodesWithDescriptions();
    void versionLists_data();
    void versionLists();
    void versionListsAreFilledInTheirCreationOrder();
    void ekoListHoldsNoEkoIdentifierWithNumber130();
    void languagesAndDays();

    // From here on the tests work on the client tables the module creates rather than on its text
    // lists.
    void everyTableIsCreatedClosedWithItsLayout();
    void bindsRulesByHandlerName();
    void newHaqStoresItsDerivedColumnsEmpty();
    void newClockTableHasNineteenStoredColumns();
    void tablesWithoutStoredFieldsAreMadeFromTheirObjects();
    void tablesWithoutStructureTakeTheColumnsOfTheirFile();
    void inputActionsFollowTheCurrentMember();
    void screenButtonsAndActionsFollowTheirMasters();
    void membersInDescendingGroupAndAddress();
    void membersMayShareGroupAndAddress();
    void oldDimmerFilesCarryFlankUnseen();
    void oldLogicRefusesASecondActionWithTheSameNumber();
    void settingsObjectIsNarrowerThanItsColumn();
    void haqHoldsAtMostTheStoredWidth();
    void busMonitorListsNewestFirst();
    void busMonitorReaderShowsDateAndTimeAsTexts();
};

namespace {

// Built-in function texts indexed by function code, so codes 0 to 15 map to these 16 entries; the
// ini tests show key 15 accepted and key 16 ignored.
const QStringList kFunctions{u"Null"_s,     u"Reset"_s,   u"Toggle"_s,       u"Set"_s,
                             u"Misc"_s,     u"Status"_s,  u"Timer/Direct"_s, u"Value"_s,
                             u"Dimmer"_s,   u"Readout"_s, u"Teller"_s,       u"System"_s,
                             u"Settings"_s, u"Select"_s,  u"Data"_s,         u"Program"_s};
// Built-in flank texts indexed by flank code, so codes 0 to 10 map to these 11 entries; an ini key
// 11 is ignored.
const QStringList kFlanks{u"Loslaten"_s,       u"Indrukken"_s,       u"Indrukken en loslaten"_s,
                          u"Kort drukken"_s,   u"Lang drukken"_s,    u"Pulsen"_s,
                          u"Reactie pulsen"_s, u"Reactie bij Set"_s, u"Reactie bij Reset"_s,
                          u"Uitgang"_s,        u"Invers volgen"_s};

// The columns and rows of a saved data-packet file: column names in order, then one map per row.
struct PacketContents
{
    QStringList columns;
    // A column with no attribute in a ROW has no key in its map, so value() yields an empty string
    // just as an empty attribute does.
    QList<QHash<QString, QString>> rows;
};

// Returns empty contents when the file cannot be opened. Otherwise it walks every token and looks
// only at start elements, so FIELD and ROW are collected wherever they sit in the tree.
PacketContents readPacket(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    PacketContents contents;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Column order is the document order of the FIELD elements.
        if (xml.name() == u"FIELD")
            contents.columns.append(xml.attributes().value(u"attrname"_s).toString());
        if (xml.name() == u"ROW") {
            QHash<QString, QString> row;
            // Every attribute of the ROW is kept, including columns that no field object of the
            // table shows.
            for (const QXmlStreamAttribute &a : xml.attributes())
                row.insert(a.name().toString(), a.value().toString());
            contents.rows.append(row);
        }
    }
    return contents;
}

// Appends and posts one member row. The members dataset must already be created, and the new row
// is the current one afterwards.
void appendMember(ClientTable &members, const QString &id, int group, int address)
{
    members.Append();
    members.FieldByName(u"MemberID"_s)->setAsString(id);
    members.FieldByName(u"Group"_s)->setAsInteger(group);
    members.FieldByName(u"Address"_s)->setAsInteger(address);
    members.Post();
}

// Sets only MemberID and ActionNr before posting. In a table linked to a master, the row is then
// seen only while a matching master row is current.
void appendAction(ClientTable &actions, const QString &memberId, int actionNr)
{
    actions.Append();
    actions.FieldByName(u"MemberID"_s)->setAsString(memberId);
    actions.FieldByName(u"ActionNr"_s)->setAsInteger(actionNr);
    actions.Post();
}

// Scans from the first row and leaves the cursor on the first match. If nothing matches, QFAIL
// marks the test failed and returns from this helper only, so the caller goes on with the cursor
// at Eof.
void goToMember(ClientTable &members, const QString &id)
{
    for (members.First(); !members.Eof(); members.Next()) {
        if (members.FieldByName(u"MemberID"_s)->AsString() == id)
            return;
    }
    QFAIL("member not found");
}

// Reads the column in the table's current order, meaning its active index and any master filter.
// Integers come back as text, such as "1". The loop leaves the cursor at Eof, which changes what
// any detail table of this one shows.
QStringList columnValues(ClientTable &table, const QString &field)
{
    QStringList values;
    for (table.First(); !table.Eof(); table.Next())
        values.append(table.FieldByName(field)->AsString());
    return values;
}

// The list is taken by value, so the shared constants stay untouched. For example,
// with(kFunctions, 10, "Counter") returns the built-in list with entry 10 "Teller" replaced by
// "Counter". The index must lie inside the list.
QStringList with(QStringList list, qsizetype index, const QString &text)
{
    list[index] = text;
    return list;
}

} // namespace

// With no ini file written, both lists must equal the built-in texts entry for entry.
void TestDataMod::withoutIniFilesTheListsHoldTheBuiltInTexts()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    QCOMPARE(module.FunctionList, kFunctions);
    QCOMPARE(module.FlankList, kFlanks);
}

// Each row gives the bytes for Functions.ini and Flanks.ini, where an empty array means the file
// is not written, followed by the expected lists. Function overrides are read from section
// FunctionText and flank overrides from FlankTextNL.
void TestDataMod::iniFilesOverrideTexts_data()
{
    QTest::addColumn<QByteArray>("functionsIni");
    QTest::addColumn<QByteArray>("flanksIni");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QStringList>("flanks");

    QTest::newRow("one function key") << QByteArray("[FunctionText]\n10=Counter\n") << QByteArray()
                                      << with(kFunctions, 10, u"Counter"_s) << kFlanks;
    // Windows line endings are accepted, so key 0 becomes "Release".
    QTest::newRow("one flank key") << QByteArray() << QByteArray("[FlankTextNL]\r\n0=Release\r\n")
                                   << kFunctions << with(kFlanks, 0, u"Release"_s);
    // A key with nothing after the equals sign still overrides, leaving an empty text rather than
    // the built-in one.
    QTest::newRow("empty value is an empty text")
        << QByteArray("[FunctionText]\n3=\n") << QByteArray("[FlankTextNL]\n10=\n")
        << with(kFunctions, 3, QString()) << with(kFlanks, 10, QString());
    // Key 15 replaces "Program" with "Prog". Function keys 16 and -1 and flank key 11 fall outside
    // the code ranges, so nothing else changes.
    QTest::newRow("keys beyond the codes are ignored")
        << QByteArray("[FunctionText]\n15=Prog\n16=Extra\n-1=Minus\n")
        << QByteArray("[FlankTextNL]\n11=Extra\n") << with(kFunctions, 15, u"Prog"_s) << kFlanks;
    QTest::newRow("names match without regard to case")
        << QByteArray("[functiontext]\n1=Uit\n") << QByteArray("[FLANKTEXTNL]\n1=Druk\n")
        << with(kFunctions, 1, u"Uit"_s) << with(kFlanks, 1, u"Druk"_s);
    // Sections whose names only start with the expected name, as with an added suffix, do not
    // count.
    QTest::newRow("other sections are not read")
        << QByteArray("[FunctionTextFR]\n3=Mettre\n") << QByteArray("[FlankTextFR]\n1=Appuyer\n")
        << kFunctions << kFlanks;
    // When a key repeats, the first value ("Wissel") is kept and the later "Anders" is dropped.
    QTest::newRow("first key wins") << QByteArray("[FunctionText]\n2=Wissel\n2=Anders\n") << QByteArray()
                                    << with(kFunctions, 2, u"Wissel"_s) << kFlanks;
    // The byte 0xE9 is not valid UTF-8 on its own here, and each one must come out as U+00E9 in
    // the flank text.
    QTest::newRow("old Windows file in ANSI")
        << QByteArray() << QByteArray("[FlankTextNL]\r\n4=Lang \xe9\xe9n keer\r\n") << kFunctions
        << with(kFlanks, 4, u"Lang \u00e9\u00e9n keer"_s);
}

void TestDataMod::iniFilesOverrideTexts()
{
    QFETCH(QByteArray, functionsIni);
    QFETCH(QByteArray, flanksIni);
    QFETCH(QStringList, functions);
    QFETCH(QStringList, flanks);

    TempProgramDir dir;
    // Rows with an empty array leave that file out entirely, so the module sees the built-in texts
    // for that list.
    if (!functionsIni.isEmpty())
        dir.write(u"Functions.ini"_s, functionsIni);
    if (!flanksIni.isEmpty())
        dir.write(u"Flanks.ini"_s, flanksIni);

    const TDataModuleNXS module(dir.path());
    QCOMPARE(module.FunctionList, functions);
    QCOMPARE(module.FlankList, flanks);
    // Reading the files back must give the bytes that were written, so the module does not rewrite
    // them. For files never written, the expected value is the empty array.
    QCOMPARE(dir.read(u"Functions.ini"_s), functionsIni);
    QCOMPARE(dir.read(u"Flanks.ini"_s), flanksIni);
}

// Ini files placed in the current working directory must be ignored; only the directory passed to
// the module counts.
void TestDataMod::readsOnlyTheFilesBesideTheProgram()
{
    TempProgramDir program;
    TempProgramDir working;
    working.write(u"Functions.ini"_s, "[FunctionText]\n3=Aan\n");
    working.write(u"Flanks.ini"_s, "[FlankTextNL]\n1=Druk\n");
    // The previous directory is restored before any QCOMPARE runs, because a failing comparison
    // returns at once and would otherwise leave the process inside the temporary directory.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));

    const TDataModuleNXS module(program.path());
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(module.FunctionList, kFunctions);
    QCOMPARE(module.FlankList, kFlanks);
}

// Fixes the state of a freshly constructed module: members flagged as updated, datasets not open,
// TouchMobAAIDInt at 1, and every other checked string, list and flag empty or false.
void TestDataMod::startValues()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    QVERIFY(module.MembersAreUpdated);
    QVERIFY(!module.DataSetsOpen);
    QCOMPARE(module.TouchMobAAIDInt, 1);
    QVERIFY(module.ProjDir.isEmpty());
    QVERIFY(!module.PReadOnly);
    QVERIFY(!module.OnlineHelp);
    QVERIFY(module.ErrorList.isEmpty());
    QVERIFY(module.ErrorListName.isEmpty());
    QVERIFY(module.NavigationList.isEmpty());
    QVERIFY(module.NavigationListCount.isEmpty());
    QVERIFY(!module.AsciVals);
    QVERIFY(!module.SelForm);
}

// CreateModuleList and CreateModuleListDescNL are parallel, so the same index gives a code and its
// description. The rows sample both ends (0 and 29) and a few points between.
void TestDataMod::moduleListPairsCodesWithDescriptions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");

    QTest::newRow("first") << 0 << u"KWM"_s << u"Relaismodule 1 Wisselcontact"_s;
    QTest::newRow("shutter relay") << 1 << u"Lamelle"_s << u"Relaismodule lamellesturing"_s;
    QTest::newRow("software member") << 6 << u"Ghost"_s << u"Software Member"_s;
    QTest::newRow("code keypad") << 18 << u"TUQ"_s << u"Kordian Codeklavier"_s;
    QTest::newRow("Nuvo player") << 24 << u"TewoP"_s << u"Nuvo player"_s;
    QTest::newRow("first old generation") << 25 << u"ulm_"_s << u"Dimmodule 5Kan"_s;
    QTest::newRow("last") << 29 << u"J_2"_s << u"Relaiskaart"_s;
}

void TestDataMod::moduleListPairsCodesWithDescriptions()
{
    QFETCH(int, index);
    QFETCH(QString, code);
    QFETCH(QString, description);

    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    // Both lists must hold exactly 30 entries, so indexes 0 to 29 line up across them.
    QCOMPARE(module.CreateModuleList.size(), 30);
    QCOMPARE(module.CreateModuleListDescNL.size(), 30);
    QCOMPARE(module.CreateModuleList.at(index), code);
    QCOMPARE(module.CreateModuleListDescNL.at(index), description);
}

// Each row names a list as given by versionLists(), then its size and its expected first and last
// entries. Several lists reuse a number range: QP5B5V and UX3R use 21 to 30 like ZOQ, and JEW uses
// 121 to 130 like EKO.
void TestDataMod::versionLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("tail");

    // The tag becomes the row name in test output; the other arguments fill the four columns in
    // order.
    const auto row = [](const char *tag, const QString &name, int size, const QStringList &head,
                        const QStringList &tail) { QTest::newRow(tag) << name << size << head << tail; };
    row("KWM", u"KWMVersionsList"_s, 10, {u"KWM_1"_s, u"KWM_2"_s}, {u"KWM_10"_s});
    row("LXA1C", u"LXA1CVersionsList"_s, 10, {u"LXA1C_11"_s}, {u"LXA1C_20"_s});
    row("ZOQ", u"ZOQVersionsList"_s, 10, {u"ZOQ_21"_s}, {u"ZOQ_30"_s});
    row("QP5B5V shares 21..30", u"QP5B5VVersionsList"_s, 10, {u"QP5B5V_21"_s}, {u"QP5B5V_30"_s});
    row("UX3R shares 21..30", u"UX3RVersionsList"_s, 10, {u"UX3R_21"_s}, {u"UX3R_30"_s});
    row("MVZ", u"MVZVersionsList"_s, 10, {u"MVZ_31"_s}, {u"MVZ_40"_s});
    row("BOS", u"BOSVersionsList"_s, 10, {u"BOS_41"_s}, {u"BOS_50"_s});
    row("TUQ shares 41..50", u"TUQVersionsList"_s, 10, {u"TUQ_41"_s}, {u"TUQ_50"_s});
    row("HAQ", u"HAQVersionsList"_s, 10, {u"HAQ_51"_s}, {u"HAQ_60"_s});
    // YAB runs 71 to 79 and then ends on entry 70 instead of 80, still 10 entries.
    row("YAB ends on 70", u"YABVersionsList"_s, 10, {u"YAB_71"_s}, {u"YAB_78"_s, u"YAB_79"_s, u"YAB_70"_s});
    row("WUR", u"WURVersionsList"_s, 10, {u"WUR_61"_s}, {u"WUR_70"_s});
    row("CUN", u"CUNVersionsList"_s, 10, {u"CUN_81"_s}, {u"CUN_90"_s});
    row("FOT", u"FOTVersionsList"_s, 10, {u"FOT_91"_s}, {u"FOT_100"_s});
    row("CH7", u"CH7VersionsList"_s, 10, {u"CH7_101"_s}, {u"CH7_110"_s});
    row("DAW", u"DAWVersionsList"_s, 10, {u"DAW_111"_s}, {u"DAW_120"_s});
    // The tenth EKO entry carries the ZOQ prefix with number 130.
    row("EKO ends on a ZOQ identifier", u"EKOVersionsList"_s, 10, {u"EKO_121"_s},
        {u"EKO_129"_s, u"ZOQ_130"_s});
    row("JEW shares 121..130", u"JEWVersionsList"_s, 10, {u"JEW_121"_s}, {u"JEW_130"_s});
    row("TEW", u"TEWVersionsList"_s, 10, {u"TEW_151"_s}, {u"TEW_160"_s});
    row("SIH", u"SIHVersionsList"_s, 10, {u"SIH_161"_s}, {u"SIH_170"_s});
    row("NEK", u"NEKVersionsList"_s, 10, {u"NEK_171"_s}, {u"NEK_180"_s});
    row("UVE35", u"UVE35VersionsList"_s, 10, {u"UVE35_181"_s}, {u"UVE35_190"_s});
    row("VOY", u"VOYVersionsList"_s, 10, {u"VOY_191"_s}, {u"VOY_200"_s});
    row("PXL", u"PXLVersionsList"_s, 10, {u"PXL_201"_s}, {u"PXL_210"_s});
    // These are 27 entries numbered 1 to 27. The tail check covers the last 19, from entry 9
    // through 27.
    row("old push-button boards", u"OldGZVersionsList"_s, 27, {u"gz_1.1"_s, u"gz_1.2"_s},
        {u"gz_1.9"_s, u"gz_1.10"_s, u"gz_1.11"_s, u"gz_1.12"_s, u"gz_1.13"_s, u"gz_1.14"_s, u"gz_1.15"_s,
         u"gz_1.16"_s, u"gz_1.17"_s, u"gz_1.18"_s, u"gz_1.19"_s, u"gz_1.20"_s, u"gz_1.21"_s, u"gz_1.22"_s,
         u"gz_1.23"_s, u"gz_1.24"_s, u"gz_1.25"_s, u"gz_1.26"_s, u"gz_1.27"_s});
    row("old infrared", u"OldYVVersionsList"_s, 5, {u"yv_1.220"_s}, {u"yv_1.223"_s, u"yv_1.224"_s});
    row("old dimmers", u"OldDimVersionsList"_s, 4, {u"ulm_160"_s, u"ulm_161"_s},
        {u"ulm_162"_s, u"ulm_163"_s});
    // Worked count: entries 14 to 20 give 7, and entries 121 to 133 give 13, for 20 in all.
    row("old switching modules jump from 20 to 121", u"OldTRVVersionsList"_s, 20, {u"J_1.14"_s},
        {u"J_1.20"_s, u"J_1.121"_s, u"J_1.122"_s, u"J_1.123"_s, u"J_1.124"_s, u"J_1.125"_s, u"J_1.126"_s,
         u"J_1.127"_s, u"J_1.128"_s, u"J_1.129"_s, u"J_1.130"_s, u"J_1.131"_s, u"J_1.132"_s, u"J_1.133"_s});
    row("old relay cards", u"OldRELKVersionsList"_s, 2, {u"J_20/6"_s}, {u"J_20/6T"_s});
}

void TestDataMod::versionLists()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QStringList, head);
    QFETCH(QStringList, tail);

    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    // versionLists() is called on the type and needs no module. Its entries pair a name with a
    // pointer to the module member holding that list.
    const auto defs = TDataModuleNXS::versionLists();
    const auto def = std::find_if(defs.begin(), defs.end(),
                                  [&](const auto &d) { return QString::fromUtf16(d.name) == name; });
    QVERIFY(def != defs.end());
    // The member pointer is applied to the constructed module to reach the list it filled.
    const QStringList &list = module.*(def->list);
    // The size is checked first. A failing QCOMPARE returns at once, so first(n) and last(n) are
    // never called with n larger than the list.
    QCOMPARE(list.size(), size);
    QCOMPARE(list.first(head.size()), head);
    QCOMPARE(list.last(tail.size()), tail);
}

void TestDataMod::versionListsAreFilledInTheirCreationOrder()
{
    // The creation order differs from the order the lists are declared in.
    const QStringList expected{
        u"KWMVersionsList"_s,   u"LXA1CVersionsList"_s,  u"ZOQVersionsList"_s,    u"QP5B5VVersionsList"_s,
        u"UX3RVersionsList"_s,  u"MVZVersionsList"_s,    u"BOSVersionsList"_s,    u"TUQVersionsList"_s,
        u"HAQVersionsList"_s,   u"YABVersionsList"_s,    u"WURVersionsList"_s,    u"CUNVersionsList"_s,
        u"FOTVersionsList"_s,   u"CH7VersionsList"_s,    u"DAWVersionsList"_s,    u"EKOVersionsList"_s,
        u"JEWVersionsList"_s,   u"TEWVersionsList"_s,    u"SIHVersionsList"_s,    u"NEKVersionsList"_s,
        u"UVE35VersionsList"_s, u"VOYVersionsList"_s,    u"PXLVersionsList"_s,    u"OldGZVersionsList"_s,
        u"OldYVVersionsList"_s, u"OldDimVersionsList"_s, u"OldTRVVersionsList"_s, u"OldRELKVersionsList"_s};
    // Names are gathered in the order versionLists() yields them, which is the order the module
    // fills the lists.
    QStringList names;
    QSet<QStringList TDataModuleNXS::*> members;
    for (const auto &def : TDataModuleNXS::versionLists()) {
        names.append(QString::fromUtf16(def.name));
        members.insert(def.list);
    }
    QCOMPARE(names, expected);
    // Twenty-eight distinct member pointers, matching the 28 names, means no two entries point at
    // the same list.
    QCOMPARE(members.size(), 28);
}

void TestDataMod::ekoListHoldsNoEkoIdentifierWithNumber130()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    // EKO_130 is absent, and ZOQ_130 sits at index 9 as the tenth and last entry.
    QCOMPARE(module.EKOVersionsList.indexOf(u"EKO_130"_s), -1);
    QCOMPARE(module.EKOVersionsList.indexOf(u"ZOQ_130"_s), 9);
    // YAB ends on YAB_70, so no YAB_80 exists.
    QCOMPARE(module.YABVersionsList.indexOf(u"YAB_80"_s), -1);
}

void TestDataMod::languagesAndDays()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    // The language codes must appear exactly in this order.
    QCOMPARE(module.LanguageList, (QStringList{u"NL"_s, u"FR"_s, u"DE"_s, u"EN"_s}));
    // There are 11 day entries: index 0 for all days, indexes 1 to 7 for single days from Maandag
    // to Zondag, then combined ranges at 8 to 10.
    QCOMPARE(module.DOWListNL.size(), 11);
    QCOMPARE(module.DOWListNL.at(0), u"Alle dagen"_s);
    QCOMPARE(module.DOWListNL.at(1), u"Maandag"_s);
    QCOMPARE(module.DOWListNL.at(7), u"Zondag"_s);
    QCOMPARE(module.DOWListNL.at(8), u"Ma t/m vr"_s);
    QCOMPARE(module.DOWListNL.at(10), u"Za - zo"_s);
}

// For every layout in TableLayouts::all(), the module must hold a table of that name that is not
// yet active. Its stored field defs, field objects, indexes, active index, AutoCalcFields, master
// link and filter option must all match the layout.
void TestDataMod::everyTableIsCreatedClosedWithItsLayout()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    for (const TableLayout &layout : TableLayouts::all()) {
        const ClientTable *t = module.table(layout.name);
        QVERIFY2(t, qPrintable(layout.name));
        QCOMPARE(t->Name(), layout.name);
        QVERIFY2(!t->Active(), qPrintable(layout.name));
        QCOMPARE(t->FieldDefs().size(), layout.storedFields.size());
        QCOMPARE(t->Fields().size(), layout.fieldObjects.size());
        QCOMPARE(t->IndexDefs().size(), layout.indexes.size());
        QCOMPARE(t->IndexName(), layout.activeIndex);
        QCOMPARE(t->AutoCalcFields(), layout.autoCalcFields);
        // A table without a master source compares as an empty string, so a layout without a
        // master must leave dataLink empty.
        QCOMPARE(t->MasterSource() ? t->MasterSource()->objectName() : QString(), layout.master.dataLink);
        // The filter options must equal FilterCaseInsensitive alone for layouts that ask for it,
        // and differ from it otherwise.
        QCOMPARE(t->FilterOptions() == ClientTable::FilterCaseInsensitive, layout.filterCaseInsensitive);
    }
    // The typed member pointers are the same objects that table() returns by name.
    QCOMPARE(module.cdsMembers, module.table(u"cdsMembers"_s));
    // These pairs check the data-source wiring: a source sits over one table, and a detail table
    // follows that source.
    QCOMPARE(module.dsMembers->DataSet(), module.cdsMembers);
    QCOMPARE(module.cdsHAQ->MasterSource(), module.dsMembers);
    QCOMPARE(module.dsYAB->DataSet(), module.cdsYAB);
    QCOMPARE(module.cdsNuvoFavorites->MasterSource(), module.dsNuvoPlayers);
    QCOMPARE(module.cdsMTAct->MasterSource(), module.dsMTBut);
    QCOMPARE(module.dsMTBut->DataSet(), module.cdsMTBut);
    QCOMPARE(module.cdsFindAction->Name(), u"cdsFindAction"_s);
    QCOMPARE(module.cdsMTCommButFont->Name(), u"cdsMTCommButFont"_s);
    // An unknown name yields a null pointer instead of throwing.
    QVERIFY(!module.table(u"cdsNothing"_s));
}

// bindHandler attaches a callable under an event-handler name. The one bound here copies the
// current member's id into each appended CH7 row.
void TestDataMod::bindsRulesByHandlerName()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    module.bindHandler(u"cdsCH7AfterInsert"_s, [&module](ClientTable &dataSet) {
        dataSet.FieldByName(u"MemberID"_s)
            ->setAsString(module.cdsMembers->FieldByName(u"MemberID"_s)->AsString());
    });
    // A member must exist and be current before the CH7 append, because the handler reads MemberID
    // from cdsMembers.
    module.cdsMembers->CreateDataSet();
    appendMember(*module.cdsMembers, u"M1"_s, 0, 1);
    module.cdsCH7->CreateDataSet();
    // Append alone runs the after-insert handler, so the value is checked before any Post.
    module.cdsCH7->Append();
    QCOMPARE(module.cdsCH7->FieldByName(u"MemberID"_s)->AsString(), u"M1"_s);

    // Both of these handler names are refused with std::invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, module.bindHandler(u"cdsKWMLookupLoopCalcFields"_s, {}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, module.bindHandler(u"cdsMTNavAfterInsert"_s, {}));
}

// The calc handler fills the four derived columns Aad, Agr, Afct and AName. HAQ shows these values
// in its fields, yet stores them empty when it saves.
void TestDataMod::newHaqStoresItsDerivedColumnsEmpty()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    module.bindHandler(u"cdsHAQCalcFields"_s, [](ClientTable &dataSet) {
        dataSet.FieldByName(u"Aad"_s)->setAsInteger(12);
        dataSet.FieldByName(u"Agr"_s)->setAsInteger(3);
        dataSet.FieldByName(u"Afct"_s)->setAsString(u"Set"_s);
        dataSet.FieldByName(u"AName"_s)->setAsString(u"Hall"_s);
    });
    module.cdsMembers->CreateDataSet();
    // T1 is the current member while the HAQ rows are appended, since cdsHAQ follows dsMembers.
    appendMember(*module.cdsMembers, u"T1"_s, 1, 20);
    ClientTable &haq = *module.cdsHAQ;
    haq.CreateDataSet();
    // The 13 stored columns include the four derived ones.
    QCOMPARE(haq.StoredColumns().size(), 13);
    appendAction(haq, u"T1"_s, 1);
    appendAction(haq, u"T1"_s, 2);
    // After Post, the current record shows the handler's values.
    QCOMPARE(haq.FieldByName(u"AName"_s)->AsString(), u"Hall"_s);
    QCOMPARE(haq.FieldByName(u"Aad"_s)->AsInteger(), 12);

    const QString file = dir.file(u"HAQ.xml"_s);
    haq.SaveToFile(file);
    const PacketContents saved = readPacket(file);
    // The saved file still declares all 13 columns, the derived ones included.
    QCOMPARE(saved.columns.size(), 13);
    for (const QString &derived : {u"Aad"_s, u"Agr"_s, u"Afct"_s, u"AName"_s})
        QVERIFY(saved.columns.contains(derived));
    QCOMPARE(saved.rows.size(), 2);
    for (const auto &row : saved.rows) {
        QCOMPARE(row.value(u"MemberID"_s), u"T1"_s);
        for (const QString &derived : {u"Aad"_s, u"Agr"_s, u"Afct"_s, u"AName"_s})
            QVERIFY2(row.value(derived).isEmpty(), qPrintable(derived));
    }
}

// The clock table stores 19 columns and none of the derived names, compared without regard to
// case. It carries 23 field objects, so 4 exist only as field objects, among them a calculated
// AName.
void TestDataMod::newClockTableHasNineteenStoredColumns()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    module.cdsCUN->CreateDataSet();
    const QList<FieldDef> columns = module.cdsCUN->StoredColumns();
    QCOMPARE(columns.size(), 19);
    for (const FieldDef &column : columns)
        QVERIFY2(!QStringList({u"Aad"_s, u"Agr"_s, u"Afct"_s, u"AName"_s})
                      .contains(column.name, Qt::CaseInsensitive),
                 qPrintable(column.name));
    QCOMPARE(module.cdsCUN->Fields().size(), 23);
    QVERIFY(module.cdsCUN->FieldByName(u"AName"_s)->Calculated());
}

void TestDataMod::tablesWithoutStoredFieldsAreMadeFromTheirObjects()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    // These two tables have no stored field list, so CreateDataSet builds their 5 stored columns
    // from their 5 field objects.
    for (ClientTable *t : {module.cdsMTLookup1, module.cdsIncoming}) {
        t->CreateDataSet();
        QCOMPARE(t->StoredColumns().size(), 5);
        QCOMPARE(t->Fields().size(), 5);
    }
    module.cdsLookup->CreateDataSet();
    QCOMPARE(module.cdsLookup->Fields().size(), 53);
    module.cdsNuvoFavorites->CreateDataSet();
    QCOMPARE(module.cdsNuvoFavorites->Fields().size(), 49);
    // Parent8 is a field object of size 4000.
    QCOMPARE(module.cdsNuvoFavorites->FieldByName(u"Parent8"_s)->Size(), 4000);
}

void TestDataMod::tablesWithoutStructureTakeTheColumnsOfTheirFile()
{
    TempProgramDir dir;
    // The file declares two columns, Screen as a string of width 20 and Level as i4, plus one row.
    // It is written before the module is built.
    dir.write(
        u"Status.xml"_s,
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Screen" fieldtype="string" WIDTH="20"/><FIELD attrname="Level" fieldtype="i4"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Screen="Living" Level="3"/></ROWDATA></DATAPACKET>)");
    TDataModuleNXS module(dir.path());
    // All four tables load the same file. Each must take exactly its two columns in file order and
    // read Level back as the integer 3.
    for (ClientTable *t :
         {module.cdsMTStatus, module.cdsMTButFont, module.cdsMTSpeedButFont, module.cdsMTCommButFont}) {
        t->LoadFromFile(dir.file(u"Status.xml"_s));
        QCOMPARE(t->Fields().size(), 2);
        QCOMPARE(t->Fields().at(0)->FieldName(), u"Screen"_s);
        QCOMPARE(t->FieldByName(u"Level"_s)->AsInteger(), 3);
    }
}

// ZOQ follows the current member. With 1204 current, one action is added; with 1203 current,
// actions 3, 1 and 2 are added. ZOQ then shows only 1203's three rows, sorted 1, 2, 3 by ActionNr.
void TestDataMod::inputActionsFollowTheCurrentMember()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    module.cdsMembers->CreateDataSet();
    appendMember(*module.cdsMembers, u"1203"_s, 12, 3);
    appendMember(*module.cdsMembers, u"1204"_s, 12, 4);
    ClientTable &zoq = *module.cdsZOQ;
    zoq.CreateDataSet();
    // The member is made current before appending, because the detail rows seen depend on the
    // current master row.
    goToMember(*module.cdsMembers, u"1204"_s);
    appendAction(zoq, u"1204"_s, 1);
    goToMember(*module.cdsMembers, u"1203"_s);
    for (int nr : {3, 1, 2})
        appendAction(zoq, u"1203"_s, nr);

    QCOMPARE(zoq.RecordCount(), 3);
    QCOMPARE(columnValues(zoq, u"ActionNr"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(columnValues(zoq, u"MemberID"_s), (QStringList{u"1203"_s, u"1203"_s, u"1203"_s}));

    goToMember(*module.cdsMembers, u"1204"_s);
    // Moving back to 1204 shows only its single action.
    QCOMPARE(zoq.RecordCount(), 1);
}

// This is a three-level chain: the current screen picks its buttons, sorted by Indexer, and the
// current button picks its actions, sorted by Register.
void TestDataMod::screenButtonsAndActionsFollowTheirMasters()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &nav = *module.cdsMTNav;
    ClientTable &buttons = *module.cdsMTBut;
    ClientTable &actions = *module.cdsMTAct;
    nav.CreateDataSet();
    buttons.CreateDataSet();
    actions.CreateDataSet();
    for (const QString &screen : {u"Kitchen"_s, u"Living"_s}) {
        nav.Append();
        nav.FieldByName(u"Screen"_s)->setAsString(screen);
        nav.Post();
    }
    const auto addButton = [&](const QString &name, const QString &screen, int indexer) {
        buttons.Append();
        buttons.FieldByName(u"Name"_s)->setAsString(name);
        buttons.FieldByName(u"Screen"_s)->setAsString(screen);
        buttons.FieldByName(u"Indexer"_s)->setAsInteger(indexer);
        buttons.Post();
    };
    addButton(u"B2"_s, u"Living"_s, 2);
    addButton(u"K1"_s, u"Kitchen"_s, 1);
    addButton(u"B1"_s, u"Living"_s, 1);
    const auto addAction = [&](const QString &button, int reg) {
        actions.Append();
        actions.FieldByName(u"Button"_s)->setAsString(button);
        actions.FieldByName(u"Register"_s)->setAsInteger(reg);
        actions.Post();
    };

    // With the rows in this order, Living is the second nav row; the check on the next line
    // confirms it.
    nav.First();
    nav.Next();
    QCOMPARE(nav.FieldByName(u"Screen"_s)->AsString(), u"Living"_s);
    // B2 was added before B1, yet B1 comes first because the buttons are sorted by Indexer.
    // Kitchen's button K1 is hidden.
    QCOMPARE(columnValues(buttons, u"Name"_s), (QStringList{u"B1"_s, u"B2"_s}));
    // columnValues left buttons at Eof, so First makes B1 current again before its actions are
    // added.
    buttons.First();
    addAction(u"B1"_s, 2);
    addAction(u"B1"_s, 1);
    // Last makes B2 current, so its action is not among those shown for B1.
    buttons.Last();
    addAction(u"B2"_s, 1);
    // B1 is made current again; its actions were added with Register 2 then 1 and must read back
    // as 1, 2.
    buttons.First();
    QCOMPARE(columnValues(actions, u"Register"_s), (QStringList{u"1"_s, u"2"_s}));
    QCOMPARE(columnValues(actions, u"Button"_s), (QStringList{u"B1"_s, u"B1"_s}));
}

void TestDataMod::membersInDescendingGroupAndAddress()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &members = *module.cdsMembers;
    members.CreateDataSet();
    appendMember(members, u"A"_s, 1, 5);
    appendMember(members, u"B"_s, 2, 3);
    appendMember(members, u"C"_s, 1, 17);
    appendMember(members, u"D"_s, 2, 10);
    appendMember(members, u"E"_s, 0, 200);
    // The default order is ascending by group and then by address: E (0,200), A (1,5), C (1,17), B
    // (2,3), D (2,10). A 5 before 17 shows that addresses sort as numbers.
    QCOMPARE(columnValues(members, u"MemberID"_s), (QStringList{u"E"_s, u"A"_s, u"C"_s, u"B"_s, u"D"_s}));
    members.setIndexName(u"cdsMembersIndexGADesc"_s);
    // The GADesc index reverses both keys, giving D, B, C, A, E.
    QCOMPARE(columnValues(members, u"MemberID"_s), (QStringList{u"D"_s, u"B"_s, u"C"_s, u"A"_s, u"E"_s}));
}

void TestDataMod::membersMayShareGroupAndAddress()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &members = *module.cdsMembers;
    members.CreateDataSet();
    // Two rows with the same id, group and address are both posted, and both survive a save
    // followed by a load.
    appendMember(members, u"A"_s, 4, 40);
    appendMember(members, u"A"_s, 4, 40);
    QCOMPARE(members.RecordCount(), 2);
    const QString file = dir.file(u"Members.xml"_s);
    members.SaveToFile(file);
    members.LoadFromFile(file);
    QCOMPARE(members.RecordCount(), 2);
}

void TestDataMod::oldDimmerFilesCarryFlankUnseen()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &dim = *module.cdsOldDim;
    dim.CreateDataSet();
    // The old dimmer table has no Flank field object, yet the saved file lists a Flank column.
    QVERIFY(!dim.FindField(u"Flank"_s));
    appendAction(dim, u"D1"_s, 1);
    const QString file = dir.file(u"OldDim.xml"_s);
    dim.SaveToFile(file);
    QVERIFY(readPacket(file).columns.contains(u"Flank"_s));

    // A Flank value in a project file survives a load and a save although no field shows it.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Every ROW start tag gets a Flank attribute; the file holds only the one row written above.
    text.replace("<ROW ", "<ROW Flank=\"4\" ");
    dir.write(u"OldDim.xml"_s, text);
    dim.LoadFromFile(file);
    QVERIFY(!dim.FindField(u"Flank"_s));
    QCOMPARE(dim.RecordCount(), 1);
    dim.SaveToFile(file);
    // The value written into the file, 4, is kept through load and save although no field exposes
    // it.
    QCOMPARE(readPacket(file).rows.value(0).value(u"Flank"_s), u"4"_s);
}

void TestDataMod::oldLogicRefusesASecondActionWithTheSameNumber()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &logic = *module.cdsOldLogic;
    logic.CreateDataSet();
    // L2 may reuse action 1 because its member differs. As far as these rows show, the key covers
    // MemberID together with ActionNr.
    appendAction(logic, u"L1"_s, 1);
    appendAction(logic, u"L2"_s, 1);
    logic.Append();
    logic.FieldByName(u"MemberID"_s)->setAsString(u"L1"_s);
    logic.FieldByName(u"ActionNr"_s)->setAsInteger(1);
    // Post must throw a TableError of kind KeyViolation; if it returns normally, QFAIL fails the
    // test.
    try {
        logic.Post();
        QFAIL("the second action 1 of L1 was posted");
    } catch (const TableError &e) {
        QCOMPARE(e.kind(), TableError::Kind::KeyViolation);
    }
    // After the refused Post, the record stays in Insert state with its values, so changing
    // ActionNr to 2 and posting again succeeds.
    QCOMPARE(logic.State(), ClientTable::DataSetState::Insert);
    logic.FieldByName(u"ActionNr"_s)->setAsInteger(2);
    logic.Post();
    QCOMPARE(logic.RecordCount(), 3);
}

void TestDataMod::settingsObjectIsNarrowerThanItsColumn()
{
    TempProgramDir dir;
    // The file declares ProjectName 200 wide and holds a 36-character value, longer than the
    // 20-wide field object.
    dir.write(
        u"Settings.xml"_s,
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="ProjectName" fieldtype="string" WIDTH="200"/>)"
        R"(<FIELD attrname="Comfort1" fieldtype="string" WIDTH="20"/>)"
        R"(<FIELD attrname="Comfort2" fieldtype="string" WIDTH="20"/>)"
        R"(<FIELD attrname="Comfort3" fieldtype="string" WIDTH="20"/>)"
        R"(<FIELD attrname="Comfort4" fieldtype="string" WIDTH="20"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW ProjectName="Woning Janssens aan de Kerkstraat 12"/>)"
        R"(</ROWDATA></DATAPACKET>)");
    TDataModuleNXS module(dir.path());
    ClientTable &settings = *module.cdsMTSettings;
    settings.CreateDataSet();
    // The first stored column is 200 wide, while the ProjectName field object is only 20.
    QCOMPARE(settings.StoredColumns().first().size, 200);
    QCOMPARE(settings.FieldByName(u"ProjectName"_s)->Size(), 20);
    settings.LoadFromFile(dir.file(u"Settings.xml"_s));
    // The load succeeds with its one row even though the value exceeds the field object's size.
    QCOMPARE(settings.RecordCount(), 1);
}

void TestDataMod::haqHoldsAtMostTheStoredWidth()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &haq = *module.cdsHAQ;
    haq.CreateDataSet();
    // The DataName field object has size 50, but a 45-character text is cut to 40 characters. That
    // holds both in the posted record and in the saved file, so the limit comes from the stored
    // column, not the field object.
    QCOMPARE(haq.FieldByName(u"DataName"_s)->Size(), 50);
    haq.Append();
    haq.FieldByName(u"DataName"_s)->setAsString(QString(45, u'x'));
    haq.Post();
    QCOMPARE(haq.FieldByName(u"DataName"_s)->AsString(), QString(40, u'x'));
    const QString file = dir.file(u"HAQ.xml"_s);
    haq.SaveToFile(file);
    QCOMPARE(readPacket(file).rows.value(0).value(u"DataName"_s), QString(40, u'x'));
}

void TestDataMod::busMonitorListsNewestFirst()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &monitor = *module.cdsBusMonitor;
    monitor.CreateDataSet();
    for (int nr : {2, 7, 4}) {
        monitor.Append();
        monitor.FieldByName(u"Nr"_s)->setAsInteger(nr);
        monitor.Post();
    }
    // Without an index, rows come back in the order they were posted: 2, 7, 4.
    QCOMPARE(columnValues(monitor, u"Nr"_s), (QStringList{u"2"_s, u"7"_s, u"4"_s}));
    monitor.setIndexName(u"cdsBusMonitorIndex-ID"_s);
    // The -ID index gives 7, 4, 2, which is Nr descending rather than posting order reversed.
    QCOMPARE(columnValues(monitor, u"Nr"_s), (QStringList{u"7"_s, u"4"_s, u"2"_s}));
}

void TestDataMod::busMonitorReaderShowsDateAndTimeAsTexts()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &reader = *module.cdsReadBusMonitor;
    reader.CreateDataSet();
    reader.Append();
    reader.FieldByName(u"Date"_s)->setAsString(u"2016-03-02"_s);
    reader.FieldByName(u"Time"_s)->setAsString(u"14:05:09"_s);
    reader.Post();
    // The second stored column has type Date, while the Date field object is Text.
    QCOMPARE(reader.StoredColumns().at(1).type, FieldType::Date);
    QCOMPARE(reader.FieldByName(u"Date"_s)->DataType(), FieldType::Text);

    // The file keeps calendar values; the text objects show them in ISO form.
    const QString file = dir.file(u"ReadBusMonitor.xml"_s);
    reader.SaveToFile(file);
    const PacketContents saved = readPacket(file);
    // The file holds the date as eight digits without separators, and the time with three
    // millisecond digits appended straight after the seconds.
    QCOMPARE(saved.rows.value(0).value(u"Date"_s), u"20160302"_s);
    QCOMPARE(saved.rows.value(0).value(u"Time"_s), u"14:05:09000"_s);
    reader.LoadFromFile(file);
    QCOMPARE(reader.FieldByName(u"Date"_s)->AsString(), u"2016-03-02"_s);
    // After loading, the text field objects give the ISO forms again.
    QCOMPARE(reader.FieldByName(u"Time"_s)->AsString(), u"14:05:09"_s);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no GUI is created.
QTEST_GUILESS_MAIN(TestDataMod)
#include "tst_DataMod.moc"
