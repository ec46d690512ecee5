/*
 * Checks the static table descriptions from TableLayouts against expected values: their stored
 * fields, field objects, indexes, active index, master link and filter case. It also checks the
 * rule handlers that RuleBindings binds to each table. The helpers look up fields without regard
 * to case and indexes by exact name, and layout() stops the run on an unknown table.
 * everyTableHasItsShape has one data row for each of the 47 tables. The other tests check rules
 * across all layouts, the data links, and chosen widths, spellings and index options where tables
 * differ.
 */
#include "project/layouts/TableLayouts.h"
#include "project/rules/RuleBindings.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTableLayouts : public QObject
{
    Q_OBJECT
private slots:
    void everyTableHasItsShape_data();
    void everyTableHasItsShape();
    void namesAreConsistentWithinEachTable();
    void masterLinksJoinExistingFields();
    void dataLinks();
    void standardActionTablesDifferOnlyInWidthsAndSpellings_data();
    void standardActionTablesDifferOnlyInWidthsAndSpellings();
    void membersTableHasNoUniqueIndexAndADescendingOne();
    void storedDerivedColumnsOfTheStandardTablesAndNoneInTheClockTable();
    void oldDimmerCarriesFlankWithoutAnObject();
    void oldLogicKeyIsUniquePerMemberAndAction();
    void widthsThatDifferBetweenStoredFieldAndObject();
    void memberLookupsCopyTheMembersColumns();
    void nuvoFavouritesHoldEightSlotsInTurn();
    void busMonitorNewestFirstIndex();
};

namespace {

// qFatal ends the whole run, so a misspelt table name stops at once instead of returning a null
// reference.
const TableLayout &layout(const QString &name)
{
    const TableLayout *found = TableLayouts::find(name);
    if (!found)
        qFatal("no layout %s", qPrintable(name));
    return *found;
}

// Matches without case, so "BOSModuleID" finds a stored field spelled "BOsModuleID". Returns the
// first match, or nullptr if there is none.
const FieldDef *stored(const TableLayout &t, const QString &name)
{
    for (const FieldDef &f : t.storedFields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

const FieldObjectDef *object(const TableLayout &t, const QString &name)
{
    for (const FieldObjectDef &f : t.fieldObjects) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// Unlike the field helpers, index names must match exactly, case included.
const IndexDef *index(const TableLayout &t, const QString &name)
{
    for (const IndexDef &i : t.indexes) {
        if (i.name == name)
            return &i;
    }
    return nullptr;
}

// The fields a table shows: its objects, or without any its stored fields.
bool hasField(const TableLayout &t, const QString &name)
{
    return t.fieldObjects.isEmpty() ? stored(t, name) != nullptr : object(t, name) != nullptr;
}

// Text and Memo count as one kind when an object's type is compared with its column's.
bool isText(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

// Name, type and width of each stored field, for comparing layouts.
QStringList signature(const QList<FieldDef> &fields)
{
    QStringList result;
    for (const FieldDef &f : fields)
        result.append(u"%1 %2 %3"_s.arg(f.name).arg(int(f.type)).arg(f.size));
    return result;
}

QStringList names(const QList<FieldDef> &fields)
{
    QStringList result;
    for (const FieldDef &f : fields)
        result.append(f.name);
    return result;
}

} // namespace

void TestTableLayouts::everyTableHasItsShape_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<int>("objectCount");
    QTest::addColumn<int>("calculatedCount");
    QTest::addColumn<QStringList>("indexNames");
    QTest::addColumn<QString>("activeIndex");
    QTest::addColumn<QString>("master");
    QTest::addColumn<bool>("filterNoCase");
    QTest::addColumn<QStringList>("rules");

    // Handler suffixes: a table listed with one of these must have a handler named table plus
    // suffix, and any suffix left out must have none.
    const QStringList all{u"AfterInsert"_s, u"BeforePost"_s, u"CalcFields"_s};
    const QStringList calc{u"CalcFields"_s};
    const QStringList insertCalc{u"AfterInsert"_s, u"CalcFields"_s};
    const auto row = [](const QString &table, int storedCount, int objectCount, int calculated,
                        const QStringList &indexes, const QString &active, const QString &master, bool noCase,
                        const QStringList &rules) {
        QTest::newRow(qPrintable(table)) << table << storedCount << objectCount << calculated << indexes
                                         << active << master << noCase << rules;
    };
    // One more object than stored fields: ScreenName is an object with no stored column.
    row(u"cdsMembers"_s, 53, 54, 3,
        {u"cdsMembersIndexGA"_s, u"cdsMembersIndexGADesc"_s, u"cdsMembersIndexMemberID"_s,
         u"cdsMembersIndexName"_s, u"cdsMembersIndexVersion"_s},
        u"cdsMembersIndexGA"_s, QString(), true, {u"BeforePost"_s, u"CalcFields"_s});
    // Twelve standard action tables share one shape. Each index is named table plus "Index1",
    // except cdsDAW, whose index is table plus "Index".
    for (const char *code :
         {"HAQ", "DAW", "FOT", "VOY", "MVZ", "Lxa1C", "WUR", "YAB", "PXL", "BOS", "JEW", "CH7"}) {
        const QString table = u"cds"_s + QString::fromLatin1(code);
        const QString idx = table + (table == u"cdsDAW"_s ? u"Index"_s : u"Index1"_s);
        row(table, 13, 13, 4, {idx}, idx, u"dsMembers"_s, true, all);
    }
    row(u"cdsCUN"_s, 19, 23, 4, {u"cdsCUNModuleSwitchRegister"_s}, u"cdsCUNModuleSwitchRegister"_s,
        u"dsMembers"_s, true, all);
    row(u"cdsZOQ"_s, 13, 18, 5, {u"cdsZOQSwitchRegister"_s, u"cdsZOQIndex1"_s}, u"cdsZOQIndex1"_s,
        u"dsMembers"_s, true, all);
    row(u"cdsInOld"_s, 13, 18, 5, {u"cdsInOldIndexSwitchRegister"_s}, u"cdsInOldIndexSwitchRegister"_s,
        u"dsMembers"_s, true, all);
    row(u"cdsOldRC5"_s, 13, 18, 5, {u"cdsOldRC5IndexSwitch"_s, u"cdsOldRC5IndexActionNr"_s},
        u"cdsOldRC5IndexSwitch"_s, u"dsMembers"_s, true, all);
    row(u"cdsOldLogic"_s, 9, 14, 5, {u"cdsOldLogicIndexAction"_s}, u"cdsOldLogicIndexAction"_s,
        u"dsMembers"_s, true, all);
    row(u"cdsOldDim"_s, 10, 13, 4, {u"cdsOldDimIndex1"_s}, u"cdsOldDimIndex1"_s, u"dsMembers"_s, true, all);
    row(u"cdsKWM"_s, 9, 14, 5, {u"cdsKWMIndexAction"_s}, u"cdsKWMIndexAction"_s, u"dsMembers"_s, true, all);
    // Same shape and even the same index name as cdsKWM, but it has no rule handlers at all.
    row(u"cdsKWMLookupLoop"_s, 9, 14, 5, {u"cdsKWMIndexAction"_s}, u"cdsKWMIndexAction"_s, u"dsMembers"_s,
        true, {});

    // A table with no master and no case-insensitive filter, whose ten objects match its ten
    // stored fields with nothing calculated.
    row(u"cdsMTNav"_s, 10, 10, 0, {u"cdsMTNavIndexer"_s}, u"cdsMTNavIndexer"_s, QString(), false, {});
    row(u"cdsMTBut"_s, 19, 21, 4, {u"cdsMTButIndex1"_s}, u"cdsMTButIndex1"_s, u"dsMTNav"_s, false,
        insertCalc);
    row(u"cdsMTSpeedBut"_s, 19, 21, 4, {u"cdsMTSpeedButIndex1"_s}, u"cdsMTSpeedButIndex1"_s, QString(), false,
        calc);
    row(u"cdsMTCommBut"_s, 19, 21, 4, {u"cdsMTCommButIndex1"_s}, u"cdsMTCommButIndex1"_s, QString(), false,
        calc);
    row(u"cdsMTAct"_s, 13, 18, 5, {u"cdsMTActIndex1"_s}, u"cdsMTActIndex1"_s, u"dsMTBut"_s, false, all);
    row(u"cdsMTSpeedAct"_s, 13, 18, 5, {u"cdsMTSpeedActIndex1"_s}, u"cdsMTSpeedActIndex1"_s,
        u"dsMTSpeedBut"_s, true, insertCalc);
    row(u"cdsMTCommAct"_s, 13, 18, 5, {u"cdsMTCommActIndex1"_s}, u"cdsMTCommActIndex1"_s, u"dsMTCommBut"_s,
        true, insertCalc);
    row(u"cdsMTReact"_s, 12, 17, 5, {u"cdsMTReactIndex1"_s}, QString(), QString(), false, calc);
    row(u"cdsMTSettings"_s, 5, 5, 0, {}, QString(), QString(), false, {});
    // The index is spelled "LookUp1" with a capital U, and the exact comparison in the test holds
    // it to that spelling.
    row(u"cdsMTLookup1"_s, 0, 5, 0, {u"cdsMTLookUp1Index1"_s}, u"cdsMTLookUp1Index1"_s, QString(), false, {});
    // Uses three of the cdsMembers index names and has no handlers, although it holds three
    // calculated objects.
    row(u"cdsMTAddMembers"_s, 53, 54, 3,
        {u"cdsMembersIndexGA"_s, u"cdsMembersIndexGADesc"_s, u"cdsMembersIndexMemberID"_s},
        u"cdsMembersIndexGA"_s, QString(), true, {});
    // Four tables that declare no fields, objects or indexes.
    for (const char *name : {"cdsMTStatus", "cdsMTButFont", "cdsMTSpeedButFont", "cdsMTCommButFont"})
        row(QString::fromLatin1(name), 0, 0, 0, {}, QString(), QString(), false, {});
    row(u"cdsLookup"_s, 53, 0, 0,
        {u"cdsLookupIndexGA"_s, u"cdsLookupIndexVersion"_s, u"cdsLookupIndexGADesc"_s,
         u"cdsLookupIndexMemberID"_s},
        u"cdsLookupIndexGA"_s, QString(), true, {});
    const QStringList lookup1Indexes{u"cdsLookup1IndexMemberID"_s, u"cdsLookup1IndexGA"_s,
                                     u"cdsLookup1IndexName"_s, u"cdsLookup1IndexVersion"_s,
                                     u"cdsMembersIndexGA"_s};
    row(u"cdsLookup1"_s, 31, 6, 0, lookup1Indexes, u"cdsLookup1IndexName"_s, QString(), false, {});
    row(u"cdsFindAction"_s, 31, 6, 0, lookup1Indexes, u"cdsLookup1IndexName"_s, QString(), false, {});
    // Both bus monitor tables use the same two index names and have no active index.
    const QStringList busMonitorIndexes{u"cdsBusMonitorIndex-ID"_s, u"cdsBusMonitorIndexID"_s};
    row(u"cdsBusMonitor"_s, 8, 7, 0, busMonitorIndexes, QString(), QString(), true, {});
    row(u"cdsReadBusMonitor"_s, 7, 7, 0, busMonitorIndexes, QString(), QString(), true, {});
    row(u"cdsReadOut"_s, 6, 10, 5, {}, QString(), QString(), true, calc);
    row(u"cdsIncoming"_s, 0, 5, 0, {}, QString(), QString(), false, {});
    row(u"cdsSearch"_s, 9, 9, 3, {}, QString(), QString(), false, calc);
    row(u"cdsEXTMSG"_s, 24, 24, 5, {u"cdsEXTMSGIndex1"_s}, u"cdsEXTMSGIndex1"_s, QString(), true, calc);
    row(u"cdsNuvoPlayers"_s, 7, 7, 3, {u"cdsNuvoPlayersIndex1"_s}, u"cdsNuvoPlayersIndex1"_s, QString(), true,
        calc);
    // 49 stored fields are Mac plus 8 slots of 6 fields each (1 + 48).
    row(u"cdsNuvoFavorites"_s, 49, 0, 0, {u"cdsFavoritesIndex1"_s}, u"cdsFavoritesIndex1"_s,
        u"dsNuvoPlayers"_s, true, {});
}

void TestTableLayouts::everyTableHasItsShape()
{
    QFETCH(QString, table);
    QFETCH(int, storedCount);
    QFETCH(int, objectCount);
    QFETCH(int, calculatedCount);
    QFETCH(QStringList, indexNames);
    QFETCH(QString, activeIndex);
    QFETCH(QString, master);
    QFETCH(bool, filterNoCase);
    QFETCH(QStringList, rules);

    const TableLayout &t = layout(table);
    QCOMPARE(t.storedFields.size(), storedCount);
    QCOMPARE(t.fieldObjects.size(), objectCount);
    // Counts only objects flagged calculated, which must equal the calculatedCount column.
    QCOMPARE(std::count_if(t.fieldObjects.begin(), t.fieldObjects.end(),
                           [](const auto &f) { return f.calculated; }),
             calculatedCount);
    QStringList indexes;
    for (const IndexDef &i : t.indexes)
        indexes.append(i.name);
    // Index names are compared as a list, so their order counts too.
    QCOMPARE(indexes, indexNames);
    QCOMPARE(t.activeIndex, activeIndex);
    QCOMPARE(t.master.dataLink, master);
    QCOMPARE(t.filterCaseInsensitive, filterNoCase);
    const QStringList handlers = rules::RuleBindings::handlerNames();
    // For example, cdsMTSpeedBut lists only CalcFields, so cdsMTSpeedButCalcFields must be a
    // handler and cdsMTSpeedButAfterInsert and cdsMTSpeedButBeforePost must not.
    QCOMPARE(handlers.contains(table + u"AfterInsert"_s), rules.contains(u"AfterInsert"_s));
    QCOMPARE(handlers.contains(table + u"BeforePost"_s), rules.contains(u"BeforePost"_s));
    QCOMPARE(handlers.contains(table + u"CalcFields"_s), rules.contains(u"CalcFields"_s));
}

void TestTableLayouts::namesAreConsistentWithinEachTable()
{
    // 47 matches the number of rows in everyTableHasItsShape_data, so every table there is also
    // checked here.
    QCOMPARE(TableLayouts::all().size(), 47);
    QSet<QString> tables;
    for (const TableLayout &t : TableLayouts::all()) {
        QVERIFY2(!tables.contains(t.name), qPrintable(t.name));
        tables.insert(t.name);

        QSet<QString> storedNames;
        for (const FieldDef &f : t.storedFields) {
            // Names are lower-cased, so two fields differing only in case count as duplicates.
            QVERIFY2(!storedNames.contains(f.name.toLower()), qPrintable(t.name + u'.' + f.name));
            storedNames.insert(f.name.toLower());
            // A Text field needs a positive width; Memo fields are not checked.
            QVERIFY2(f.type != FieldType::Text || f.size > 0, qPrintable(t.name + u'.' + f.name));
        }
        QSet<QString> objectNames;
        for (const FieldObjectDef &f : t.fieldObjects) {
            QVERIFY2(!objectNames.contains(f.name.toLower()), qPrintable(t.name + u'.' + f.name));
            objectNames.insert(f.name.toLower());
            // A data object binds to the stored field of its name; a table without stored fields is
            // made from its objects.
            if (!f.calculated && !t.storedFields.isEmpty()) {
                const FieldDef *column = stored(t, f.name);
                QVERIFY2(column, qPrintable(t.name + u'.' + f.name));
                // The object and its column must agree on being text. A Date or Time column may be
                // shown by an object of either kind.
                QVERIFY2(isText(column->type) == isText(f.type) || column->type == FieldType::Date ||
                             column->type == FieldType::Time,
                         qPrintable(t.name + u'.' + f.name));
            }
        }
        for (const IndexDef &i : t.indexes) {
            for (const QString &field : i.fields)
                QVERIFY2(hasField(t, field), qPrintable(t.name + u'.' + i.name + u'.' + field));
        }
        // An active index, when one is set, must name an index of the same table.
        QVERIFY2(t.activeIndex.isEmpty() || index(t, t.activeIndex), qPrintable(t.name));
        // Calculated objects are filled by the calculation rule; only the relay loop table and the
        // screen members table carry them without one.
        const bool calculates =
            objectNames.size() > 0 && std::any_of(t.fieldObjects.begin(), t.fieldObjects.end(),
                                                  [](const auto &f) { return f.calculated; });
        if (calculates && t.name != u"cdsKWMLookupLoop"_s && t.name != u"cdsMTAddMembers"_s)
            QVERIFY2(rules::RuleBindings::handlerNames().contains(t.name + u"CalcFields"_s),
                     qPrintable(t.name));
    }
}

void TestTableLayouts::masterLinksJoinExistingFields()
{
    // Maps each data link to the table it presents, so a detail's master link can be resolved to a
    // layout.
    QHash<QString, QString> presented;
    for (const DataLinkDef &link : TableLayouts::dataLinks())
        presented.insert(link.name, link.dataSet);

    int details = 0;
    for (const TableLayout &t : TableLayouts::all()) {
        if (t.master.dataLink.isEmpty())
            continue;
        ++details;
        QVERIFY2(presented.contains(t.master.dataLink), qPrintable(t.name));
        const TableLayout &master = layout(presented.value(t.master.dataLink));
        // masterFields and detailFields each hold a single field name, checked with the same
        // object-or-stored rule.
        QVERIFY2(hasField(master, t.master.masterFields), qPrintable(t.name));
        QVERIFY2(hasField(t, t.master.detailFields), qPrintable(t.name));
        // The detail order begins with the linking field, so a detail view is one range of its index.
        QCOMPARE(index(t, t.activeIndex)->fields.first(), t.master.detailFields);
    }
    // From the rows: 20 tables hang from dsMembers (the twelve standard ones plus eight more). The
    // other 5 hang from dsMTNav, dsMTBut, dsMTSpeedBut, dsMTCommBut and dsNuvoPlayers.
    QCOMPARE(details, 20 + 5);

    const TableLayout &act = layout(u"cdsMTAct"_s);
    QCOMPARE(act.master.detailFields, u"Button"_s);
    QCOMPARE(act.master.masterFields, u"Name"_s);
    QCOMPARE(layout(u"cdsMTBut"_s).master.masterFields, u"Screen"_s);
    QCOMPARE(layout(u"cdsNuvoFavorites"_s).master.masterFields, u"Mac"_s);
    QCOMPARE(layout(u"cdsZOQ"_s).master.masterFields, u"MemberID"_s);
}

void TestTableLayouts::dataLinks()
{
    QHash<QString, QString> links;
    for (const DataLinkDef &link : TableLayouts::dataLinks())
        links.insert(link.name, link.dataSet);
    const QHash<QString, QString> expected{{u"dsMembers"_s, u"cdsMembers"_s},
                                           {u"dsYAB"_s, u"cdsYAB"_s},
                                           {u"dsMTNav"_s, u"cdsMTNav"_s},
                                           {u"dsMTBut"_s, u"cdsMTBut"_s},
                                           {u"dsMTSpeedBut"_s, u"cdsMTSpeedBut"_s},
                                           {u"dsMTCommBut"_s, u"cdsMTCommBut"_s},
                                           {u"dsLookup"_s, u"cdsLookup"_s},
                                           {u"dsNuvoPlayers"_s, u"cdsNuvoPlayers"_s},
                                           {u"dsNuvoFavorites"_s, u"cdsNuvoFavorites"_s}};
    // QHash equality ignores order but requires exactly these nine links. dsYAB, dsLookup and
    // dsNuvoFavorites are master to no table in the shape rows.
    QCOMPARE(links, expected);
}

void TestTableLayouts::standardActionTablesDifferOnlyInWidthsAndSpellings_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("objectKey");
    QTest::addColumn<int>("storedName");
    QTest::addColumn<int>("storedData");
    QTest::addColumn<int>("objectData");
    QTest::addColumn<QString>("actionNr");
    QTest::addColumn<int>("display");

    // Columns: first stored and first object name, stored widths of AName and DataName, object
    // width of DataName, spelling of the sixth object, and display width. These rows cover eight
    // of the twelve standard tables.
    QTest::newRow("HAQ") << u"cdsHAQ"_s << u"HAQModuleID"_s << u"HAQModuleID"_s << 40 << 40 << 50
                         << u"ActionNr"_s << 0;
    QTest::newRow("DAW") << u"cdsDAW"_s << u"DAWModuleID"_s << u"DAWModuleID"_s << 20 << 20 << 20
                         << u"ActionNR"_s << 0;
    QTest::newRow("FOT") << u"cdsFOT"_s << u"FOTModuleID"_s << u"FOTModuleID"_s << 20 << 20 << 40
                         << u"ActionNR"_s << 40;
    QTest::newRow("VOY") << u"cdsVOY"_s << u"VOYModuleID"_s << u"VOYModuleID"_s << 40 << 40 << 20
                         << u"ActionNR"_s << 0;
    QTest::newRow("Lxa1C") << u"cdsLxa1C"_s << u"Lxa1CModuleID"_s << u"Lxa1CModuleID"_s << 40 << 20 << 50
                           << u"ActionNr"_s << 0;
    QTest::newRow("WUR") << u"cdsWUR"_s << u"WURModuleID"_s << u"WURModuleID"_s << 40 << 40 << 40
                         << u"ActionNr"_s << 0;
    QTest::newRow("PXL") << u"cdsPXL"_s << u"PXLModuleID"_s << u"PXLModuleID"_s << 40 << 20 << 40
                         << u"ActionNr"_s << 0;
    // BOS spells its first stored field "BOs" but its first object "BOS"; the exact comparisons
    // below keep both spellings.
    QTest::newRow("BOS") << u"cdsBOS"_s << u"BOsModuleID"_s << u"BOSModuleID"_s << 40 << 40 << 50
                         << u"ActionNr"_s << 0;
}

void TestTableLayouts::standardActionTablesDifferOnlyInWidthsAndSpellings()
{
    QFETCH(QString, table);
    QFETCH(QString, storedKey);
    QFETCH(QString, objectKey);
    QFETCH(int, storedName);
    QFETCH(int, storedData);
    QFETCH(int, objectData);
    QFETCH(QString, actionNr);
    QFETCH(int, display);

    const TableLayout &t = layout(table);
    QCOMPARE(t.storedFields.first().name, storedKey);
    // Every standard table's key column is 20 wide, whatever its spelling.
    QCOMPARE(t.storedFields.first().size, 20);
    QCOMPARE(t.fieldObjects.first().name, objectKey);
    QCOMPARE(stored(t, u"AName"_s)->size, storedName);
    QCOMPARE(stored(t, u"DataName"_s)->size, storedData);
    QCOMPARE(object(t, u"DataName"_s)->size, objectData);
    QCOMPARE(object(t, u"AName"_s)->size, 40);
    // The sixth object may be spelled ActionNR, while the sixth stored field is always ActionNr.
    QCOMPARE(t.fieldObjects.at(5).name, actionNr);
    QCOMPARE(t.storedFields.at(5).name, u"ActionNr"_s);
    QCOMPARE(object(t, u"AName"_s)->displayWidth, display);
    QCOMPARE(object(t, u"DataName"_s)->displayWidth, display);
    // The first index orders by member and then action number.
    QCOMPARE(t.indexes.first().fields, (QStringList{u"MemberID"_s, u"ActionNr"_s}));
}

void TestTableLayouts::membersTableHasNoUniqueIndexAndADescendingOne()
{
    const TableLayout &members = layout(u"cdsMembers"_s);
    for (const IndexDef &i : members.indexes)
        QVERIFY2(!(i.options & (IndexDef::Unique | IndexDef::Primary)), qPrintable(i.name));
    const IndexDef *desc = index(members, u"cdsMembersIndexGADesc"_s);
    QCOMPARE(desc->fields, (QStringList{u"Group"_s, u"Address"_s}));
    // The options must be exactly Descending, with no other flag set.
    QCOMPARE(desc->options, int(IndexDef::Descending));
    // Screen group and address are stored and calculated at once; the screen name is not stored.
    QVERIFY(object(members, u"ScreenAddress"_s)->calculated);
    QVERIFY(stored(members, u"ScreenAddress"_s));
    QVERIFY(!stored(members, u"ScreenName"_s));
    QCOMPARE(object(members, u"ScreenName"_s)->displayWidth, 40);
    // The two lists end differently: the objects end with the calculated ScreenAddress, the stored
    // fields with ModInfo20.
    QCOMPARE(members.fieldObjects.last().name, u"ScreenAddress"_s);
    QCOMPARE(members.storedFields.last().name, u"ModInfo20"_s);
    QCOMPARE(members.fieldObjects.at(4).name, u"ModInfo1"_s);
}

void TestTableLayouts::storedDerivedColumnsOfTheStandardTablesAndNoneInTheClockTable()
{
    const TableLayout &haq = layout(u"cdsHAQ"_s);
    for (const QString &derived : {u"Aad"_s, u"Agr"_s, u"Afct"_s, u"AName"_s}) {
        // cdsHAQ both stores the four derived columns and calculates their objects.
        QVERIFY(stored(haq, derived));
        QVERIFY(object(haq, derived)->calculated);
    }
    const TableLayout &cun = layout(u"cdsCUN"_s);
    for (const QString &derived : {u"Aad"_s, u"Agr"_s, u"Afct"_s, u"AName"_s}) {
        // cdsCUN calculates the same four objects without storing them, which makes it 19 stored
        // fields against 23 objects.
        QVERIFY(!stored(cun, derived));
        QVERIFY(object(cun, derived)->calculated);
    }
    QCOMPARE(cun.fieldObjects.last().name, u"Flank"_s);
    QCOMPARE(layout(u"cdsZOQ"_s).storedFields.last().type, FieldType::Memo);
    // Neither KWM table calculates fields on its own, while cdsZOQ does.
    QVERIFY(!layout(u"cdsKWM"_s).autoCalcFields);
    QVERIFY(!layout(u"cdsKWMLookupLoop"_s).autoCalcFields);
    QVERIFY(layout(u"cdsZOQ"_s).autoCalcFields);
}

void TestTableLayouts::oldDimmerCarriesFlankWithoutAnObject()
{
    const TableLayout &dim = layout(u"cdsOldDim"_s);
    // Flank is stored but has no object; cdsOldDim otherwise has more objects (13) than stored
    // fields (10).
    QVERIFY(stored(dim, u"Flank"_s));
    QVERIFY(!object(dim, u"Flank"_s));
    // The first names differ only in case (OLD against Old); the helpers would match either
    // spelling, so the exact comparison is what holds each one.
    QCOMPARE(dim.storedFields.first().name, u"OLDDimModuleID"_s);
    QCOMPARE(dim.fieldObjects.first().name, u"OldDimModuleID"_s);
}

void TestTableLayouts::oldLogicKeyIsUniquePerMemberAndAction()
{
    const IndexDef *key = index(layout(u"cdsOldLogic"_s), u"cdsOldLogicIndexAction"_s);
    QCOMPARE(key->fields, (QStringList{u"MemberID"_s, u"ActionNr"_s}));
    // Unlike every members index, this key is both Unique and Primary.
    QVERIFY(key->options & IndexDef::Unique);
    QVERIFY(key->options & IndexDef::Primary);
}

void TestTableLayouts::widthsThatDifferBetweenStoredFieldAndObject()
{
    const TableLayout &settings = layout(u"cdsMTSettings"_s);
    // The stored column is 200 wide while its object shows only 20.
    QCOMPARE(stored(settings, u"ProjectName"_s)->size, 200);
    QCOMPARE(object(settings, u"ProjectName"_s)->size, 20);
    QCOMPARE(object(layout(u"cdsEXTMSG"_s), u"MAccount"_s)->size, 100);
    QCOMPARE(stored(layout(u"cdsEXTMSG"_s), u"MAccount"_s)->size, 50);
    // Found by a case-insensitive lookup, while the object's own spelling is MPassWord.
    QCOMPARE(object(layout(u"cdsEXTMSG"_s), u"MPassword"_s)->name, u"MPassWord"_s);
    // In cdsSearch the address is stored as text 5 wide.
    QCOMPARE(stored(layout(u"cdsSearch"_s), u"Aad"_s)->type, FieldType::Text);
    QCOMPARE(stored(layout(u"cdsSearch"_s), u"Aad"_s)->size, 5);
    QCOMPARE(object(layout(u"cdsZOQ"_s), u"AName"_s)->size, 100);
    QCOMPARE(object(layout(u"cdsZOQ"_s), u"AName"_s)->displayWidth, 40);
    QCOMPARE(object(layout(u"cdsMTReact"_s), u"DataName"_s)->size, 50);
    QCOMPARE(stored(layout(u"cdsMTReact"_s), u"DataName"_s)->size, 20);
    QCOMPARE(object(layout(u"cdsMTBut"_s), u"StartIt"_s)->displayWidth, 100);
}

void TestTableLayouts::memberLookupsCopyTheMembersColumns()
{
    QCOMPARE(signature(layout(u"cdsLookup"_s).storedFields), signature(layout(u"cdsMembers"_s).storedFields));
    const TableLayout &lookup1 = layout(u"cdsLookup1"_s);
    QCOMPARE(signature(lookup1.storedFields), signature(layout(u"cdsFindAction"_s).storedFields));
    // The lookup stores Group as Int16 where the members table uses Int32.
    QCOMPARE(stored(lookup1, u"Group"_s)->type, FieldType::Int16);
    QCOMPARE(stored(layout(u"cdsMembers"_s), u"Group"_s)->type, FieldType::Int32);
    QCOMPARE(stored(lookup1, u"Name"_s)->size, 100);
    QCOMPARE(index(lookup1, u"cdsLookup1IndexName"_s)->options, int(IndexDef::CaseInsensitive));
    QCOMPARE(index(lookup1, u"cdsLookup1IndexMemberID"_s)->options, int(IndexDef::NoOption));

    // The screen members hold the members' columns in the order of the members' field objects.
    QStringList objectOrder;
    for (const FieldObjectDef &f : layout(u"cdsMembers"_s).fieldObjects)
        objectOrder.append(f.name);
    // ScreenName has no stored column in the members table, so removing it leaves the 53 names
    // cdsMTAddMembers stores.
    objectOrder.removeOne(u"ScreenName"_s);
    QStringList screenMembers = names(layout(u"cdsMTAddMembers"_s).storedFields);
    // As sets the names must match; only the first 24 must also keep the members' object order.
    QCOMPARE(QSet<QString>(screenMembers.begin(), screenMembers.end()),
             QSet<QString>(objectOrder.begin(), objectOrder.end()));
    QCOMPARE(screenMembers.first(24), objectOrder.first(24));
}

void TestTableLayouts::nuvoFavouritesHoldEightSlotsInTurn()
{
    const QStringList fields = names(layout(u"cdsNuvoFavorites"_s).storedFields);
    // After Mac the slots follow one another, six fields each: Title, Var, Counter, Parent, URL,
    // Vol.
    QCOMPARE(fields.first(8), (QStringList{u"Mac"_s, u"Title1"_s, u"Var1"_s, u"Counter1"_s, u"Parent1"_s,
                                           u"URL1"_s, u"Vol1"_s, u"Title2"_s}));
    // With 8 slots of 6 fields the list ends at Vol8, field 49.
    QCOMPARE(fields.last(), u"Vol8"_s);
    // Each slot's Var field is 4000 wide.
    QCOMPARE(stored(layout(u"cdsNuvoFavorites"_s), u"Var8"_s)->size, 4000);
}

void TestTableLayouts::busMonitorNewestFirstIndex()
{
    const TableLayout &monitor = layout(u"cdsBusMonitor"_s);
    // Both flags must be set, Descending and CaseInsensitive.
    QCOMPARE(index(monitor, u"cdsBusMonitorIndex-ID"_s)->options,
             IndexDef::Descending | IndexDef::CaseInsensitive);
    // Nr counts up by itself; ts is stored with no object, which is why this table has 8 stored
    // fields against 7 objects.
    QVERIFY(object(monitor, u"Nr"_s)->autoIncrement);
    QVERIFY(stored(monitor, u"ts"_s));
    QVERIFY(!object(monitor, u"ts"_s));
    QCOMPARE(stored(layout(u"cdsReadBusMonitor"_s), u"Date"_s)->type, FieldType::Date);
}

QTEST_GUILESS_MAIN(TestTableLayouts)
#include "tst_TableLayouts.moc"
