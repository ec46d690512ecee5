// The rules of the screen buttons and their actions.
#include "RulesFixture.h"
#include "project/TDataModuleNXS.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestScreenRules : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void emptyButtonsLeaveTheScreenLookupWhereItStands_data();
    void emptyButtonsLeaveTheScreenLookupWhereItStands();
    void newButtonsAndActionsTakeTheirScreenAndButton();
    void screenActionStoresItsTelegramWhenPosted_data();
    void screenActionStoresItsTelegramWhenPosted();
    void otherActionsSearchTheMembersLookupInItsOwnOrder();
};

namespace {

// Adds one rules() row in the column order that rules() fetches: the table, the values to store,
// the values the rules should derive, and the expected error text, which is empty when there is
// none.
void row(const char *name, const QString &table, const QVariantMap &stored, const QVariantMap &derived,
         const QString &error = {})
{
    QTest::newRow(name) << table << stored << derived << error;
}

// A screen member and a different member in the members lookup under the same ID, so that each case
// shows which lookup a rule reads.
void addMembers(RulesFixture &f)
{
    // L1 in the screen lookup has group 4, address 21, name Licht and On_Off true.
    RulesFixture::append(*f.module.cdsMTLookup1, {{u"MemberID"_s, u"L1"_s},
                                                  {u"Group"_s, 4},
                                                  {u"Address"_s, 21},
                                                  {u"Name"_s, u"Licht"_s},
                                                  {u"On_Off"_s, true}});
    // Z9 exists only in the screen lookup; Last() in rules() places that lookup on it before a
    // rule runs.
    RulesFixture::append(*f.module.cdsMTLookup1, {{u"MemberID"_s, u"Z9"_s},
                                                  {u"Group"_s, 9},
                                                  {u"Address"_s, 99},
                                                  {u"Name"_s, u"Laatste"_s},
                                                  {u"On_Off"_s, true}});
    // The same ID L1 in the members lookup carries other values (group 2, address 40, Lamp), so a
    // derived Lamp or 40 shows that the members lookup was read.
    RulesFixture::append(
        *f.module.cdsLookup1,
        {{u"MemberID"_s, u"L1"_s}, {u"Group"_s, 2}, {u"Address"_s, 40}, {u"Name"_s, u"Lamp"_s}});
}

} // namespace

void TestScreenRules::rules_data()
{
    addRuleColumns();
    const QStringList buttons{u"cdsMTBut"_s, u"cdsMTSpeedBut"_s, u"cdsMTCommBut"_s};
    // The three button tables share the same four cases.
    for (const QString &button : buttons) {
        // A known screen member fills the caption from its name, Active from On_Off, and IndAd and
        // IndGr from address and group: Licht, true, 21, 4.
        QTest::addRow("%s: screen member", qPrintable(button))
            << button << QVariantMap{{u"Name"_s, u"B2"_s}, {u"ActionID"_s, u"L1"_s}}
            << QVariantMap{{u"ActionCapt"_s, u"Licht"_s},
                           {u"Active"_s, true},
                           {u"IndAd"_s, 21},
                           {u"IndGr"_s, 4}}
            << QString();
        // With no reference every derived field is null.
        QTest::addRow("%s: empty", qPrintable(button)) << button << QVariantMap{{u"Name"_s, u"B2"_s}}
                                                       << QVariantMap{{u"ActionCapt"_s, kNull},
                                                                      {u"Active"_s, kNull},
                                                                      {u"IndAd"_s, kNull},
                                                                      {u"IndGr"_s, kNull}}
                                                       << QString();
        // The reference EmptyButton is handled like no reference at all.
        QTest::addRow("%s: empty button", qPrintable(button))
            << button << QVariantMap{{u"Name"_s, u"B2"_s}, {u"ActionID"_s, u"EmptyButton"_s}}
            << QVariantMap{{u"ActionCapt"_s, kNull},
                           {u"Active"_s, kNull},
                           {u"IndAd"_s, kNull},
                           {u"IndGr"_s, kNull}}
            << QString();
        // Not the fields of the member the lookup happens to stand on.
        QTest::addRow("%s: no such screen member", qPrintable(button))
            << button << QVariantMap{{u"Name"_s, u"B2"_s}, {u"ActionID"_s, u"NX"_s}}
            << QVariantMap{{u"ActionCapt"_s, u"Undefined Member"_s},
                           {u"Active"_s, kNull},
                           {u"IndAd"_s, kNull},
                           {u"IndGr"_s, kNull}}
            << QString();
    }

    // DATAW takes address, group and name from the record's own DataAd, DataGr and DataName rather
    // than from a lookup; flank 3 reads as Kort drukken.
    const QVariantMap dataWord{{u"ActionID"_s, u"DATAW"_s},
                               {u"DataGr"_s, 1},
                               {u"DataAd"_s, 9},
                               {u"DataName"_s, u"Hal"_s},
                               {u"Flank"_s, 3}};
    const QString act = u"cdsMTAct"_s;
    // Function 48 reads as Set and flank 1 as Indrukken.
    row("screen action: screen member", act, {{u"ActionID"_s, u"L1"_s}, {u"Flank"_s, 1}, {u"Function"_s, 48}},
        {{u"Aad"_s, 21},
         {u"Agr"_s, 4},
         {u"AName"_s, u"Licht"_s},
         {u"AFlank"_s, u"Indrukken"_s},
         {u"AFct"_s, u"Set"_s}});
    // An unknown ID nulls address and group and captions the record Undefined Member; function 16
    // reads as Reset and flank 2 as Indrukken en loslaten.
    row("screen action: no such screen member", act,
        {{u"ActionID"_s, u"NX"_s}, {u"Flank"_s, 2}, {u"Function"_s, 16}},
        {{u"Aad"_s, kNull},
         {u"Agr"_s, kNull},
         {u"AName"_s, u"Undefined Member"_s},
         {u"AFlank"_s, u"Indrukken en loslaten"_s},
         {u"AFct"_s, u"Reset"_s}});
    // Without a reference, address and group become 0 and name and function text become empty
    // strings, not null. AFlank stays null even though flank 1 is stored.
    row("screen action: no reference", act, {{u"Flank"_s, 1}},
        {{u"Aad"_s, 0}, {u"Agr"_s, 0}, {u"AName"_s, u""_s}, {u"AFct"_s, u""_s}, {u"AFlank"_s, kNull}});
    row("screen action: data word", act, dataWord,
        {{u"Aad"_s, 9}, {u"Agr"_s, 1}, {u"AName"_s, u"Hal"_s}, {u"AFlank"_s, u"Kort drukken"_s}});
    // Flank 12 raises the bounds error, and AName is still expected as Licht alongside it.
    row("screen action: flank 12", act, {{u"ActionID"_s, u"L1"_s}, {u"Flank"_s, 12}},
        {{u"AName"_s, u"Licht"_s}}, u"FlankList index out of bounds (12)"_s);
    // With no flank stored, the flank reads as index 0, Loslaten.
    row("screen action: empty flank is flank 0", act, {{u"ActionID"_s, u"L1"_s}},
        {{u"AFlank"_s, u"Loslaten"_s}});

    // These tables read the members lookup, not the screen lookup.
    for (const QString &table : {u"cdsMTSpeedAct"_s, u"cdsMTCommAct"_s, u"cdsMTReact"_s}) {
        // L1 resolves to the members lookup's Lamp at group 2, address 40; flank 4 reads as Lang
        // drukken.
        QTest::addRow("%s: member", qPrintable(table))
            << table << QVariantMap{{u"ActionID"_s, u"L1"_s}, {u"Flank"_s, 4}}
            << QVariantMap{{u"Aad"_s, 40},
                           {u"Agr"_s, 2},
                           {u"AName"_s, u"Lamp"_s},
                           {u"AFlank"_s, u"Lang drukken"_s}}
            << QString();
        // Z9 is only in the screen lookup, so for these tables it counts as undefined.
        QTest::addRow("%s: no such member", qPrintable(table))
            << table << QVariantMap{{u"ActionID"_s, u"Z9"_s}, {u"Flank"_s, 4}}
            << QVariantMap{{u"Aad"_s, kNull},
                           {u"Agr"_s, kNull},
                           {u"AName"_s, u"Undefined Member"_s},
                           {u"AFlank"_s, u"Lang drukken"_s}}
            << QString();
        QTest::addRow("%s: data word", qPrintable(table))
            << table << dataWord << QVariantMap{{u"Aad"_s, 9}, {u"Agr"_s, 1}, {u"AName"_s, u"Hal"_s}}
            << QString();
        // Function 32 reads as Toggle.
        QTest::addRow("%s: no reference", qPrintable(table))
            << table << QVariantMap{{u"Function"_s, 32}}
            << QVariantMap{{u"Aad"_s, 0}, {u"Agr"_s, 0}, {u"AName"_s, u""_s}, {u"AFct"_s, u"Toggle"_s}}
            << QString();
        // These tables are checked for the bounds error at flank 11, the screen action at flank
        // 12.
        QTest::addRow("%s: flank 11", qPrintable(table))
            << table << QVariantMap{{u"ActionID"_s, u"L1"_s}, {u"Flank"_s, 11}} << QVariantMap{}
            << u"FlankList index out of bounds (11)"_s;
    }
}

void TestScreenRules::rules()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, derived);
    QFETCH(QString, error);
    RulesFixture f;
    addMembers(f);
    ClientTable &t = *f.module.table(table);
    // Only an inactive table is created; an already open one keeps its records.
    if (!t.Active())
        t.CreateDataSet();
    // The screen lookup stands on another member before the rule runs.
    f.module.cdsMTLookup1->Last();
    RulesFixture::verifyRecord(t, stored, derived, error);
}

void TestScreenRules::emptyButtonsLeaveTheScreenLookupWhereItStands_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("empty") << QString();
    QTest::newRow("empty button") << u"EmptyButton"_s;
}

void TestScreenRules::emptyButtonsLeaveTheScreenLookupWhereItStands()
{
    QFETCH(QString, reference);
    RulesFixture f;
    addMembers(f);
    // Clearing the index first lets the test see whether the rule sets one.
    f.module.cdsMTLookup1->setIndexName(QString());
    f.module.cdsMTLookup1->Last();
    // Appending the button runs its rules with an empty or EmptyButton reference.
    RulesFixture::append(*f.module.cdsMTBut, {{u"Name"_s, u"B2"_s}, {u"ActionID"_s, reference}});
    // The lookup still stands on Z9 and still has no index, so the rule neither searched nor
    // re-indexed it.
    QCOMPARE(f.module.cdsMTLookup1->FieldByName(u"MemberID"_s)->AsString(), u"Z9"_s);
    QCOMPARE(f.module.cdsMTLookup1->IndexName(), QString());
}

void TestScreenRules::newButtonsAndActionsTakeTheirScreenAndButton()
{
    RulesFixture f;
    RulesFixture::append(*f.module.cdsMTNav, {{u"Screen"_s, u"Living"_s}});
    // A new button takes the screen of the current navigation record.
    f.module.cdsMTBut->Append();
    QCOMPARE(f.module.cdsMTBut->FieldByName(u"Screen"_s)->AsString(), u"Living"_s);
    f.module.cdsMTBut->FieldByName(u"Name"_s)->setAsString(u"B7"_s);
    f.module.cdsMTBut->Post();

    f.module.cdsMTAct->CreateDataSet();
    // A new screen action takes its screen and button from the current button and joins them into
    // its Name.
    f.module.cdsMTAct->Append();
    QCOMPARE(f.module.cdsMTAct->FieldByName(u"Screen"_s)->AsString(), u"Living"_s);
    QCOMPARE(f.module.cdsMTAct->FieldByName(u"Button"_s)->AsString(), u"B7"_s);
    QCOMPARE(f.module.cdsMTAct->FieldByName(u"Name"_s)->AsString(), u"LivingB7"_s);

    RulesFixture::append(*f.module.cdsMTSpeedBut, {{u"Name"_s, u"S3"_s}});
    f.module.cdsMTSpeedAct->CreateDataSet();
    // A speed action takes only the button; its Screen stays empty.
    f.module.cdsMTSpeedAct->Append();
    QCOMPARE(f.module.cdsMTSpeedAct->FieldByName(u"Button"_s)->AsString(), u"S3"_s);
    QCOMPARE(f.module.cdsMTSpeedAct->FieldByName(u"Screen"_s)->AsString(), QString());

    RulesFixture::append(*f.module.cdsMTCommBut, {{u"Name"_s, u"C4"_s}});
    f.module.cdsMTCommAct->CreateDataSet();
    // A comm action likewise takes its button.
    f.module.cdsMTCommAct->Append();
    QCOMPARE(f.module.cdsMTCommAct->FieldByName(u"Button"_s)->AsString(), u"C4"_s);
}

void TestScreenRules::screenActionStoresItsTelegramWhenPosted_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariant>("lsb");
    QTest::addColumn<QVariant>("msb");
    // T1 at group 2, address 40 with function 48 gives lsb 40 and msb 50. The data word at group
    // 1, address 9 with function 16 gives 9 and 17. In both rows lsb is the address and msb is the
    // function plus the group.
    QTest::newRow("member") << QVariantMap{{u"ActionID"_s, u"T1"_s}, {u"Function"_s, 48}} << QVariant(40)
                            << QVariant(50);
    QTest::newRow("data word") << QVariantMap{{u"ActionID"_s, u"DATAW"_s},
                                              {u"DataGr"_s, 1},
                                              {u"DataAd"_s, 9},
                                              {u"Function"_s, 16}}
                               << QVariant(9) << QVariant(17);
    // Without a reference, the stored bytes 7 and 8 are left as they were.
    QTest::newRow("no reference keeps the bytes")
        << QVariantMap{{u"Function"_s, 48}, {u"lsb"_s, 7}, {u"msb"_s, 8}} << QVariant(7) << QVariant(8);
    // A target at address 0 and an unknown member write no bytes, so both stay null.
    QTest::newRow("target at address 0 keeps the bytes")
        << QVariantMap{{u"ActionID"_s, u"T0"_s}, {u"Function"_s, 48}} << QVariant() << QVariant();
    QTest::newRow("undefined member keeps the bytes")
        << QVariantMap{{u"ActionID"_s, u"NX"_s}, {u"Function"_s, 48}} << QVariant() << QVariant();
}

void TestScreenRules::screenActionStoresItsTelegramWhenPosted()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QVariant, lsb);
    QFETCH(QVariant, msb);
    RulesFixture f;
    RulesFixture::append(
        *f.module.cdsMTLookup1,
        {{u"MemberID"_s, u"T1"_s}, {u"Group"_s, 2}, {u"Address"_s, 40}, {u"Name"_s, u"Tuin"_s}});
    // T0 sits at address 0, the case in which no bytes are written.
    RulesFixture::append(
        *f.module.cdsMTLookup1,
        {{u"MemberID"_s, u"T0"_s}, {u"Group"_s, 3}, {u"Address"_s, 0}, {u"Name"_s, u"Nul"_s}});
    f.module.cdsMTAct->CreateDataSet();
    RulesFixture::append(*f.module.cdsMTAct, stored);
    QCOMPARE(f.module.cdsMTAct->FieldByName(u"lsb"_s)->Value(), lsb);
    QCOMPARE(f.module.cdsMTAct->FieldByName(u"msb"_s)->Value(), msb);
}

void TestScreenRules::otherActionsSearchTheMembersLookupInItsOwnOrder()
{
    RulesFixture f;
    ClientTable &lookup = *f.module.cdsLookup1;
    // In the lookup's order by name, A2 "Aula" comes before A1 "Zolder": the reference A finds A2 there,
    // where an order by ID would have found A1.
    RulesFixture::append(
        lookup, {{u"MemberID"_s, u"A1"_s}, {u"Group"_s, 1}, {u"Address"_s, 1}, {u"Name"_s, u"Zolder"_s}});
    RulesFixture::append(
        lookup, {{u"MemberID"_s, u"A2"_s}, {u"Group"_s, 2}, {u"Address"_s, 2}, {u"Name"_s, u"Aula"_s}});
    // The members lookup starts on its index by name.
    QCOMPARE(lookup.IndexName(), u"cdsLookup1IndexName"_s);
    // Clearing the screen lookup's index lets the end of the test show whether a rule sets it.
    f.module.cdsMTLookup1->setIndexName(QString());
    f.module.cdsMTCommAct->CreateDataSet();
    RulesFixture::verifyRecord(*f.module.cdsMTCommAct, {{u"ActionID"_s, u"A"_s}},
                               {{u"AName"_s, u"Aula"_s}, {u"Aad"_s, 2}});
    // The search leaves the members lookup on its own index.
    QCOMPARE(lookup.IndexName(), u"cdsLookup1IndexName"_s);
    // The screen lookup, though cleared before, now carries cdsMTLookUp1Index1.
    QCOMPARE(f.module.cdsMTLookup1->IndexName(), u"cdsMTLookUp1Index1"_s);
}

QTEST_GUILESS_MAIN(TestScreenRules)
#include "tst_ScreenRules.moc"
