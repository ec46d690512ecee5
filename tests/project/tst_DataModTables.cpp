// The data module's tables: their layouts, data links and rules bound by handler name, and the
// edge cases of particular tables.
#include "project/TDataModuleNXS.h"

#include "project/layouts/TableLayouts.h"
#include "tables/TableError.h"
#include "tools/testkit/TempProgramDir.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// Each slot builds its own TempProgramDir and TDataModuleNXS, so no table contents or bound rules
// carry over from one test to the next.
class TestDataModTables : public QObject
{
    Q_OBJECT
private slots:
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

// The columns and rows of a saved data-packet file: column names in order, then one map per row.
struct PacketContents
{
    // Column names from the FIELD elements' attrname, in document order, so a stored column that
    // has no field object in the table still shows up here.
    QStringList columns;
    // One hash per ROW element, keyed by attribute name; a column the row has no attribute for is
    // absent, and value() on it then gives an empty QString, so the tests cannot tell an absent
    // value from an empty one.
    QList<QHash<QString, QString>> rows;
};

// Streams the file and looks only at start elements, so nesting under METADATA or ROWDATA plays no
// part; a file that cannot be opened gives empty contents, which the callers' size checks then
// report as a mismatch.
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
        if (xml.name() == u"FIELD")
            contents.columns.append(xml.attributes().value(u"attrname"_s).toString());
        if (xml.name() == u"ROW") {
            QHash<QString, QString> row;
            for (const QXmlStreamAttribute &a : xml.attributes())
                row.insert(a.name().toString(), a.value().toString());
            contents.rows.append(row);
        }
    }
    return contents;
}

// Append and Post in one call, so the new member is posted and current on return; detail tables
// linked to the members table then show that member's records, which the action tests rely on.
void appendMember(ClientTable &members, const QString &id, int group, int address)
{
    members.Append();
    members.FieldByName(u"MemberID"_s)->setAsString(id);
    members.FieldByName(u"Group"_s)->setAsInteger(group);
    members.FieldByName(u"Address"_s)->setAsInteger(address);
    members.Post();
}

// Sets only MemberID and ActionNr; any other column keeps what a bound AfterInsert rule put there,
// if one is bound.
void appendAction(ClientTable &actions, const QString &memberId, int actionNr)
{
    actions.Append();
    actions.FieldByName(u"MemberID"_s)->setAsString(memberId);
    actions.FieldByName(u"ActionNr"_s)->setAsInteger(actionNr);
    actions.Post();
}

// For tests of a module action table's structure alone: a new action then belongs to no member and
// gets no key, so that the members table may stay closed. The rules have tests of their own.
void withoutRecordDefaults(TDataModuleNXS &module, const QString &table)
{
    module.bindHandler(table + u"AfterInsert"_s, {});
    module.bindHandler(table + u"BeforePost"_s, {});
}

// Walks from the first record and stops on the match, leaving the members table positioned there
// so its detail tables follow that member.
void goToMember(ClientTable &members, const QString &id)
{
    for (members.First(); !members.Eof(); members.Next()) {
        if (members.FieldByName(u"MemberID"_s)->AsString() == id)
            return;
    }
    QFAIL("member not found");
}

// Walks from First to Eof, so the cursor ends past the last record and callers that need a current
// record must move back with First or Last. Values come in the order of the active index and, for
// a detail table, only from the current master's records.
QStringList columnValues(ClientTable &table, const QString &field)
{
    QStringList values;
    for (table.First(); !table.Eof(); table.Next())
        values.append(table.FieldByName(field)->AsString());
    return values;
}

} // namespace

// Checks every layout in TableLayouts::all() against the table of the same name: a freshly built
// module holds each table closed, with the layout's counts of stored definitions, field objects
// and indexes, and with its master link, active index and filter option already set.
void TestDataModTables::everyTableIsCreatedClosedWithItsLayout()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    for (const TableLayout &layout : TableLayouts::all()) {
        const ClientTable *t = module.table(layout.name);
        QVERIFY2(t, qPrintable(layout.name));
        QCOMPARE(t->Name(), layout.name);
        QVERIFY2(!t->Active(), qPrintable(layout.name));
        // Stored definitions and field objects are counted apart because the two can differ, as
        // the clock and settings tests show.
        QCOMPARE(t->FieldDefs().size(), layout.storedFields.size());
        QCOMPARE(t->Fields().size(), layout.fieldObjects.size());
        QCOMPARE(t->IndexDefs().size(), layout.indexes.size());
        QCOMPARE(t->IndexName(), layout.activeIndex);
        QCOMPARE(t->AutoCalcFields(), layout.autoCalcFields);
        // A table without a master source is compared as an empty name, so the layout's dataLink
        // must then be empty too.
        QCOMPARE(t->MasterSource() ? t->MasterSource()->objectName() : QString(), layout.master.dataLink);
        QCOMPARE(t->FilterOptions() == ClientTable::FilterCaseInsensitive, layout.filterCaseInsensitive);
    }
    // The named members point at the same objects table() returns, and the data links join them:
    // members to HAQ, MTBut to MTAct, Nuvo players to favourites.
    QCOMPARE(module.cdsMembers, module.table(u"cdsMembers"_s));
    QCOMPARE(module.dsMembers->DataSet(), module.cdsMembers);
    QCOMPARE(module.cdsHAQ->MasterSource(), module.dsMembers);
    QCOMPARE(module.dsYAB->DataSet(), module.cdsYAB);
    QCOMPARE(module.cdsNuvoFavorites->MasterSource(), module.dsNuvoPlayers);
    QCOMPARE(module.cdsMTAct->MasterSource(), module.dsMTBut);
    QCOMPARE(module.dsMTBut->DataSet(), module.cdsMTBut);
    QCOMPARE(module.cdsFindAction->Name(), u"cdsFindAction"_s);
    QCOMPARE(module.cdsMTCommButFont->Name(), u"cdsMTCommButFont"_s);
    // An unknown name gives a null table, not an exception.
    QVERIFY(!module.table(u"cdsNothing"_s));
}

// Rules are functions bound under a handler name, the table name followed by the event name.
void TestDataModTables::bindsRulesByHandlerName()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    // The AfterInsert rule copies the current member's ID, so appending to CH7 while M1 is current
    // gives the new row MemberID M1 before any field is set by hand.
    module.bindHandler(u"cdsCH7AfterInsert"_s, [&module](ClientTable &dataSet) {
        dataSet.FieldByName(u"MemberID"_s)
            ->setAsString(module.cdsMembers->FieldByName(u"MemberID"_s)->AsString());
    });
    module.cdsMembers->CreateDataSet();
    appendMember(*module.cdsMembers, u"M1"_s, 0, 1);
    module.cdsCH7->CreateDataSet();
    module.cdsCH7->Append();
    QCOMPARE(module.cdsCH7->FieldByName(u"MemberID"_s)->AsString(), u"M1"_s);

    // Binding under either of these two names throws std::invalid_argument at once.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, module.bindHandler(u"cdsKWMLookupLoopCalcFields"_s, {}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, module.bindHandler(u"cdsMTNavAfterInsert"_s, {}));
}

void TestDataModTables::newHaqStoresItsDerivedColumnsEmpty()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    // The CalcFields rule fills the four derived columns with fixed values; the test checks they
    // are seen on the current record yet saved empty.
    module.bindHandler(u"cdsHAQCalcFields"_s, [](ClientTable &dataSet) {
        dataSet.FieldByName(u"Aad"_s)->setAsInteger(12);
        dataSet.FieldByName(u"Agr"_s)->setAsInteger(3);
        dataSet.FieldByName(u"Afct"_s)->setAsString(u"Set"_s);
        dataSet.FieldByName(u"AName"_s)->setAsString(u"Hall"_s);
    });
    module.cdsMembers->CreateDataSet();
    appendMember(*module.cdsMembers, u"T1"_s, 1, 20);
    ClientTable &haq = *module.cdsHAQ;
    haq.CreateDataSet();
    // HAQ stores 13 columns, the four derived ones among them, so they appear in the file's
    // metadata.
    QCOMPARE(haq.storedColumns().size(), 13);
    appendAction(haq, u"T1"_s, 1);
    appendAction(haq, u"T1"_s, 2);
    QCOMPARE(haq.FieldByName(u"AName"_s)->AsString(), u"Hall"_s);
    QCOMPARE(haq.FieldByName(u"Aad"_s)->AsInteger(), 12);

    const QString file = dir.file(u"HAQ.xml"_s);
    // The saved metadata lists all 13 columns, but each row's derived attributes read as empty
    // through readPacket, while MemberID keeps T1.
    haq.SaveToFile(file);
    const PacketContents saved = readPacket(file);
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

// The clock table stores 19 columns, none of them named like the four derived ones even without
// regard to case, yet has 23 field objects; AName is one of the extra objects and is calculated,
// so it has no stored column.
void TestDataModTables::newClockTableHasNineteenStoredColumns()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    module.cdsCUN->CreateDataSet();
    const QList<FieldDef> columns = module.cdsCUN->storedColumns();
    QCOMPARE(columns.size(), 19);
    for (const FieldDef &column : columns)
        QVERIFY2(!QStringList({u"Aad"_s, u"Agr"_s, u"Afct"_s, u"AName"_s})
                      .contains(column.name, Qt::CaseInsensitive),
                 qPrintable(column.name));
    QCOMPARE(module.cdsCUN->Fields().size(), 23);
    QVERIFY(module.cdsCUN->FieldByName(u"AName"_s)->Calculated());
}

// CreateDataSet makes one stored column per field object for these two tables: 5 objects give 5
// columns.
void TestDataModTables::tablesWithoutStoredFieldsAreMadeFromTheirObjects()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    for (ClientTable *t : {module.cdsMTLookup1, module.cdsIncoming}) {
        t->CreateDataSet();
        QCOMPARE(t->storedColumns().size(), 5);
        QCOMPARE(t->Fields().size(), 5);
    }
    module.cdsLookup->CreateDataSet();
    // The larger tables are counted by field objects only; a field's width comes from its object,
    // so Parent8 is 4000 wide.
    QCOMPARE(module.cdsLookup->Fields().size(), 53);
    module.cdsNuvoFavorites->CreateDataSet();
    QCOMPARE(module.cdsNuvoFavorites->Fields().size(), 49);
    QCOMPARE(module.cdsNuvoFavorites->FieldByName(u"Parent8"_s)->Size(), 4000);
}

// The same file is loaded into four tables; each takes its two columns from the file's metadata in
// file order and reads the row's Level as the integer 3.
void TestDataModTables::tablesWithoutStructureTakeTheColumnsOfTheirFile()
{
    TempProgramDir dir;
    dir.write(
        u"Status.xml"_s,
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Screen" fieldtype="string" WIDTH="20"/><FIELD attrname="Level" fieldtype="i4"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Screen="Living" Level="3"/></ROWDATA></DATAPACKET>)");
    TDataModuleNXS module(dir.path());
    for (ClientTable *t :
         {module.cdsMTStatus, module.cdsMTButFont, module.cdsMTSpeedButFont, module.cdsMTCommButFont}) {
        t->LoadFromFile(dir.file(u"Status.xml"_s));
        QCOMPARE(t->Fields().size(), 2);
        QCOMPARE(t->Fields().at(0)->FieldName(), u"Screen"_s);
        QCOMPARE(t->FieldByName(u"Level"_s)->AsInteger(), 3);
    }
}

// ZOQ follows the members table: it shows only the current member's actions, sorted by ActionNr
// whatever the insert order.
void TestDataModTables::inputActionsFollowTheCurrentMember()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    module.cdsMembers->CreateDataSet();
    appendMember(*module.cdsMembers, u"1203"_s, 12, 3);
    appendMember(*module.cdsMembers, u"1204"_s, 12, 4);
    ClientTable &zoq = *module.cdsZOQ;
    zoq.CreateDataSet();
    goToMember(*module.cdsMembers, u"1204"_s);
    appendAction(zoq, u"1204"_s, 1);
    goToMember(*module.cdsMembers, u"1203"_s);
    // Inserted as 3, 1, 2 for member 1203, they read back as 1, 2, 3; the single action of 1204 is
    // not counted while 1203 is current.
    for (int nr : {3, 1, 2})
        appendAction(zoq, u"1203"_s, nr);

    QCOMPARE(zoq.RecordCount(), 3);
    QCOMPARE(columnValues(zoq, u"ActionNr"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(columnValues(zoq, u"MemberID"_s), (QStringList{u"1203"_s, u"1203"_s, u"1203"_s}));

    // Moving the master changes ZOQ's view without touching its records: the count becomes 1, the
    // action of 1204.
    goToMember(*module.cdsMembers, u"1204"_s);
    QCOMPARE(zoq.RecordCount(), 1);
}

// Three levels: screens in MTNav, buttons in MTBut following the current screen, actions in MTAct
// following the current button through dsMTBut.
void TestDataModTables::screenButtonsAndActionsFollowTheirMasters()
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
    // Buttons go in out of order and across both screens, so the later check shows both the filter
    // on Screen and the sort on Indexer.
    addButton(u"B2"_s, u"Living"_s, 2);
    addButton(u"K1"_s, u"Kitchen"_s, 1);
    addButton(u"B1"_s, u"Living"_s, 1);
    const auto addAction = [&](const QString &button, int reg) {
        actions.Append();
        actions.FieldByName(u"Button"_s)->setAsString(button);
        actions.FieldByName(u"Register"_s)->setAsInteger(reg);
        actions.Post();
    };

    // Kitchen was appended first, so Next from First lands on Living, whose buttons are B1 and B2.
    nav.First();
    nav.Next();
    QCOMPARE(nav.FieldByName(u"Screen"_s)->AsString(), u"Living"_s);
    QCOMPARE(columnValues(buttons, u"Name"_s), (QStringList{u"B1"_s, u"B2"_s}));
    // columnValues left buttons past the end, so First makes B1 current again before its actions
    // are added.
    buttons.First();
    addAction(u"B1"_s, 2);
    addAction(u"B1"_s, 1);
    // Last makes B2 current; its action goes in while B1's are out of view.
    buttons.Last();
    addAction(u"B2"_s, 1);
    buttons.First();
    // Back on B1, its two actions, registered 2 then 1, come out as 1, 2, and B2's action is not
    // among them.
    QCOMPARE(columnValues(actions, u"Register"_s), (QStringList{u"1"_s, u"2"_s}));
    QCOMPARE(columnValues(actions, u"Button"_s), (QStringList{u"B1"_s, u"B1"_s}));
}

// With the default index members sort by Group then Address, both ascending: E (0,200), A (1,5), C
// (1,17), B (2,3), D (2,10); the GADesc index reverses both keys, giving D, B, C, A, E.
void TestDataModTables::membersInDescendingGroupAndAddress()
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
    QCOMPARE(columnValues(members, u"MemberID"_s), (QStringList{u"E"_s, u"A"_s, u"C"_s, u"B"_s, u"D"_s}));
    members.setIndexName(u"cdsMembersIndexGADesc"_s);
    QCOMPARE(columnValues(members, u"MemberID"_s), (QStringList{u"D"_s, u"B"_s, u"C"_s, u"A"_s, u"E"_s}));
}

// Two members with the same ID, Group and Address both post, and both survive a save and a reload,
// so no key refuses the duplicate.
void TestDataModTables::membersMayShareGroupAndAddress()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &members = *module.cdsMembers;
    members.CreateDataSet();
    appendMember(members, u"A"_s, 4, 40);
    appendMember(members, u"A"_s, 4, 40);
    QCOMPARE(members.RecordCount(), 2);
    const QString file = dir.file(u"Members.xml"_s);
    members.SaveToFile(file);
    members.LoadFromFile(file);
    QCOMPARE(members.RecordCount(), 2);
}

// OldDim stores a Flank column that has no field object: the saved metadata lists it while
// FindField does not find it.
void TestDataModTables::oldDimmerFilesCarryFlankUnseen()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    withoutRecordDefaults(module, u"cdsOldDim"_s);
    ClientTable &dim = *module.cdsOldDim;
    dim.CreateDataSet();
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
    // Puts a Flank value into the saved row; replace changes every row, and there is only one.
    text.replace("<ROW ", "<ROW Flank=\"4\" ");
    dir.write(u"OldDim.xml"_s, text);
    // Loading keeps the value in the record although no field exposes it, and the next save writes
    // it back unchanged as 4.
    dim.LoadFromFile(file);
    QVERIFY(!dim.FindField(u"Flank"_s));
    QCOMPARE(dim.RecordCount(), 1);
    dim.SaveToFile(file);
    QCOMPARE(readPacket(file).rows.value(0).value(u"Flank"_s), u"4"_s);
}

// The key covers MemberID and ActionNr together: action 1 of L2 posts next to action 1 of L1, and
// only a second action 1 of L1 is refused.
void TestDataModTables::oldLogicRefusesASecondActionWithTheSameNumber()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    withoutRecordDefaults(module, u"cdsOldLogic"_s);
    ClientTable &logic = *module.cdsOldLogic;
    logic.CreateDataSet();
    appendAction(logic, u"L1"_s, 1);
    appendAction(logic, u"L2"_s, 1);
    logic.Append();
    logic.FieldByName(u"MemberID"_s)->setAsString(u"L1"_s);
    logic.FieldByName(u"ActionNr"_s)->setAsInteger(1);
    // The refusal comes as a TableError of kind KeyViolation thrown from Post; posting without it
    // fails the test.
    try {
        logic.Post();
        QFAIL("the second action 1 of L1 was posted");
    } catch (const TableError &e) {
        QCOMPARE(e.kind(), TableError::Kind::KeyViolation);
    }
    // The refused record stays in Insert state with its values, so changing ActionNr and posting
    // again succeeds, giving 3 records.
    QCOMPARE(logic.State(), ClientTable::DataSetState::Insert);
    logic.FieldByName(u"ActionNr"_s)->setAsInteger(2);
    logic.Post();
    QCOMPARE(logic.RecordCount(), 3);
}

// The stored ProjectName column is 200 wide while its field object is 20 wide; a file whose
// ProjectName is longer than 20 characters still loads as one record.
void TestDataModTables::settingsObjectIsNarrowerThanItsColumn()
{
    TempProgramDir dir;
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
    QCOMPARE(settings.storedColumns().first().size, 200);
    QCOMPARE(settings.FieldByName(u"ProjectName"_s)->Size(), 20);
    settings.LoadFromFile(dir.file(u"Settings.xml"_s));
    QCOMPARE(settings.RecordCount(), 1);
}

// The DataName object reports Size 50, but a 45-character value comes back cut to 40 after Post
// and is saved at 40, so the limit applied is 40, not the object's size.
void TestDataModTables::haqHoldsAtMostTheStoredWidth()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    // The rules are unbound so the record needs no current member and the members table may stay
    // closed.
    withoutRecordDefaults(module, u"cdsHAQ"_s);
    ClientTable &haq = *module.cdsHAQ;
    haq.CreateDataSet();
    QCOMPARE(haq.FieldByName(u"DataName"_s)->Size(), 50);
    haq.Append();
    haq.FieldByName(u"DataName"_s)->setAsString(QString(45, u'x'));
    haq.Post();
    QCOMPARE(haq.FieldByName(u"DataName"_s)->AsString(), QString(40, u'x'));
    const QString file = dir.file(u"HAQ.xml"_s);
    haq.SaveToFile(file);
    QCOMPARE(readPacket(file).rows.value(0).value(u"DataName"_s), QString(40, u'x'));
}

// Under the default index records keep insertion order 2, 7, 4; the -ID index sorts Nr descending
// to 7, 4, 2.
void TestDataModTables::busMonitorListsNewestFirst()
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
    QCOMPARE(columnValues(monitor, u"Nr"_s), (QStringList{u"2"_s, u"7"_s, u"4"_s}));
    monitor.setIndexName(u"cdsBusMonitorIndex-ID"_s);
    QCOMPARE(columnValues(monitor, u"Nr"_s), (QStringList{u"7"_s, u"4"_s, u"2"_s}));
}

// The second stored column is a Date while its field object is Text, so values go in and come out
// as strings.
void TestDataModTables::busMonitorReaderShowsDateAndTimeAsTexts()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ClientTable &reader = *module.cdsReadBusMonitor;
    reader.CreateDataSet();
    reader.Append();
    reader.FieldByName(u"Date"_s)->setAsString(u"2016-03-02"_s);
    reader.FieldByName(u"Time"_s)->setAsString(u"14:05:09"_s);
    reader.Post();
    QCOMPARE(reader.storedColumns().at(1).type, FieldType::Date);
    QCOMPARE(reader.FieldByName(u"Date"_s)->DataType(), FieldType::Text);

    // The file keeps calendar values; the text objects show them in ISO form.
    const QString file = dir.file(u"ReadBusMonitor.xml"_s);
    // The entered 2016-03-02 is written as 20160302 and 14:05:09 as 14:05:09000, with milliseconds
    // appended; the reload gives the entered texts back.
    reader.SaveToFile(file);
    const PacketContents saved = readPacket(file);
    QCOMPARE(saved.rows.value(0).value(u"Date"_s), u"20160302"_s);
    QCOMPARE(saved.rows.value(0).value(u"Time"_s), u"14:05:09000"_s);
    reader.LoadFromFile(file);
    QCOMPARE(reader.FieldByName(u"Date"_s)->AsString(), u"2016-03-02"_s);
    QCOMPARE(reader.FieldByName(u"Time"_s)->AsString(), u"14:05:09"_s);
}

QTEST_GUILESS_MAIN(TestDataModTables)
#include "tst_DataModTables.moc"
