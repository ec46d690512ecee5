// The input, relay, old logic, clock and read-out rules.
#include "RulesFixture.h"
#include "project/TDataModuleNXS.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestModuleRules : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void relayFieldsAreComputedWhenFetchedNotWhileEdited();
};

namespace {

// Adds one row of table name, stored values, expected derived values and expected error text. The
// error defaults to empty.
void row(const char *name, const QString &table, const QVariantMap &stored, const QVariantMap &derived,
         const QString &error = {})
{
    QTest::newRow(name) << table << stored << derived << error;
}

// Takes the base map by value and overlays more on the copy; a key present in both takes its value
// from more. Shared maps such as pushPulse stay unchanged for later rows.
QVariantMap with(QVariantMap values, const QVariantMap &more)
{
    values.insert(more);
    return values;
}

} // namespace

void TestModuleRules::rules_data()
{
    addRuleColumns();
    const QString zoq = u"cdsZOQ"_s;
    const QString inOld = u"cdsInOld"_s;
    const QString logic = u"cdsOldLogic"_s;
    const QString kwm = u"cdsKWM"_s;
    const QString cun = u"cdsCUN"_s;
    const QString readOut = u"cdsReadOut"_s;
    // PushPulse3 is expected to take its group, address and name from DataGr, DataAd and DataName
    // rather than from a lookup member.
    const QVariantMap pushPulse{{u"ActionID"_s, u"PushPulse3"_s},
                                {u"DataGr"_s, 2},
                                {u"DataAd"_s, 40},
                                {u"DataName"_s, u"Gang"_s},
                                {u"Function"_s, 48}};
    // K1 is the lookup member that rules adds with group 4, address 21 and name Keuken.
    const QVariantMap member{{u"ActionID"_s, u"K1"_s}, {u"Function"_s, 32}};
    // DATAW also takes its group, address and name from the Data fields.
    const QVariantMap dataWord{
        {u"ActionID"_s, u"DATAW"_s}, {u"DataGr"_s, 1}, {u"DataAd"_s, 9}, {u"DataName"_s, u"Hal"_s}};

    // Input modules.
    row("input: push-pulse", zoq, with(pushPulse, {{u"Flank"_s, 1}}),
        {{u"Aad"_s, 40},
         {u"AGr"_s, 2},
         {u"AName"_s, u"Gang"_s},
         {u"AFlank"_s, u"Indrukken"_s},
         {u"Afct"_s, u"Set"_s}});
    // Flank 5 is the pulse counter. A push-pulse keeps its own group, address and name, while a
    // member is replaced by 0, 0 and Pulsteller.
    row("input: push-pulse pulse counter", zoq, with(pushPulse, {{u"Flank"_s, 5}}),
        {{u"Aad"_s, 40}, {u"AGr"_s, 2}, {u"AName"_s, u"Gang"_s}, {u"AFlank"_s, u"----"_s}});
    row("input: member pulse counter", zoq, with(member, {{u"Flank"_s, 5}}),
        {{u"Aad"_s, 0},
         {u"AGr"_s, 0},
         {u"AName"_s, u"Pulsteller"_s},
         {u"AFlank"_s, u"----"_s},
         {u"Afct"_s, u"Toggle"_s}});
    row("input: member", zoq, with(member, {{u"Flank"_s, 3}}),
        {{u"Aad"_s, 21}, {u"AGr"_s, 4}, {u"AName"_s, u"Keuken"_s}, {u"AFlank"_s, u"Kort drukken"_s}});
    // No Flank is stored here, and the expected flank text is Loslaten.
    row("input: undefined member", zoq, {{u"ActionID"_s, u"Q"_s}},
        {{u"Aad"_s, kNull},
         {u"AGr"_s, kNull},
         {u"AName"_s, u"Undefined Member"_s},
         {u"AFlank"_s, u"Loslaten"_s}});
    // This table's flank text holds 20 characters.
    row("input: data word", zoq, with(dataWord, {{u"Flank"_s, 2}}),
        {{u"Aad"_s, 9}, {u"AGr"_s, 1}, {u"AName"_s, u"Hal"_s}, {u"AFlank"_s, u"Indrukken en loslate"_s}});
    // Without an ActionID only Afct is filled, and the other derived fields stay null even for
    // flank 5.
    row("input: no reference sets only the function", zoq, {{u"Flank"_s, 5}, {u"Function"_s, 16}},
        {{u"Aad"_s, kNull},
         {u"AGr"_s, kNull},
         {u"AName"_s, kNull},
         {u"AFlank"_s, kNull},
         {u"Afct"_s, u"Reset"_s}});
    // Flank 11 has no text and raises an error naming the index, while AName is still filled.
    // Flanks beyond 255 or below 0 give a null text without an error.
    row("input: flank without a text", zoq, with(member, {{u"Flank"_s, 11}}), {{u"AName"_s, u"Keuken"_s}},
        u"FlankList index out of bounds (11)"_s);
    row("input: flank beyond 255 shows no text", zoq, with(member, {{u"Flank"_s, 256}}),
        {{u"AName"_s, u"Keuken"_s}, {u"AFlank"_s, kNull}});
    row("input: negative flank shows no text", zoq, with(member, {{u"Flank"_s, -1}}), {{u"AFlank"_s, kNull}});

    // Old input modules: the pulse counter is for actions without a reference, with three dashes.
    row("old input: pulse counter", inOld, {{u"Flank"_s, 5}},
        {{u"Aad"_s, 0},
         {u"Agr"_s, 0},
         {u"AName"_s, u"Pulsteller"_s},
         {u"Aflank"_s, u"---"_s},
         {u"Afct"_s, u""_s}});
    // For old inputs a missing reference gives 0, 0 and an empty name instead of nulls, and flank
    // 2 then has no text.
    row("old input: no reference", inOld, {{u"Flank"_s, 2}},
        {{u"Aad"_s, 0}, {u"Agr"_s, 0}, {u"AName"_s, u""_s}, {u"Aflank"_s, kNull}});
    row("old input: member with flank 5", inOld, with(member, {{u"Flank"_s, 5}}),
        {{u"Aad"_s, 21}, {u"Agr"_s, 4}, {u"AName"_s, u"Keuken"_s}, {u"Aflank"_s, u"Pulsen"_s}});
    row("old input: push-pulse", inOld, with(pushPulse, {{u"Flank"_s, 1}}),
        {{u"Aad"_s, 40}, {u"Agr"_s, 2}, {u"AName"_s, u"Gang"_s}, {u"Aflank"_s, u"Indrukken"_s}});
    row("old input: data word", inOld, dataWord, {{u"Aad"_s, 9}, {u"Agr"_s, 1}, {u"AName"_s, u"Hal"_s}});
    row("old input: flank without a text", inOld, with(member, {{u"Flank"_s, 12}}), {},
        u"FlankList index out of bounds (12)"_s);

    // Old logic modules.
    row("old logic: pause in seconds", logic, {{u"ActionID"_s, u"PAUZE805"_s}, {u"ActionNr"_s, 70}},
        {{u"Agr"_s, 8}, {u"Aad"_s, 5}, {u"AName"_s, u"Internal Pauze: 5 sec"_s}, {u"AActionNr"_s, 5}});
    // Old logic AActionNr is ActionNr minus 65: 70 gives 5, a missing ActionNr gives -65, and
    // 2147483000 gives 2147482935.
    row("old logic: pause in minutes", logic, {{u"ActionID"_s, u"PAUZE130"_s}},
        {{u"Agr"_s, 1}, {u"Aad"_s, 30}, {u"AName"_s, u"Internal Pauze: 30 min"_s}, {u"AActionNr"_s, -65}});
    row("old logic: no reference", logic, {{u"Function"_s, 48}},
        {{u"Aad"_s, 0}, {u"Agr"_s, 0}, {u"AName"_s, u""_s}, {u"Afct"_s, u"Set"_s}});
    row("old logic: member", logic, member, {{u"Aad"_s, 21}, {u"Agr"_s, 4}, {u"AName"_s, u"Keuken"_s}});
    row("old logic: data word", logic, dataWord, {{u"Aad"_s, 9}, {u"Agr"_s, 1}, {u"AName"_s, u"Hal"_s}});
    // A missing length or unit raises the integer conversion error. With a non-digit unit, the
    // length 12 is still set.
    row("old logic: pause without a number", logic, {{u"ActionID"_s, u"PAUZE"_s}},
        {{u"AName"_s, u"Undefined Member"_s}}, u"'' is not a valid integer value"_s);
    row("old logic: pause without a length", logic, {{u"ActionID"_s, u"PAUZE8"_s}}, {{u"Aad"_s, kNull}},
        u"'' is not a valid integer value"_s);
    // Subtracting 65 from the lowest int would overflow, so the value is refused with an error and
    // AActionNr stays null.
    row("old logic: lowest ActionNr is an error", logic, {{u"ActionNr"_s, std::numeric_limits<int>::min()}},
        {{u"AActionNr"_s, kNull}}, u"ActionNr -2147483648 gives no action number"_s);
    row("old logic: high ActionNr", logic, {{u"ActionNr"_s, 2147483000}}, {{u"AActionNr"_s, 2147482935}});
    // The highest int is refused with an error about OldLogicModuleID, not about AActionNr.
    row("old logic: key beyond the integer range is an error", logic,
        {{u"ActionNr"_s, std::numeric_limits<int>::max()}}, {}, u"does not fit OldLogicModuleID"_s);
    row("old logic: unit no digit keeps the length", logic, {{u"ActionID"_s, u"PAUZEx12"_s}},
        {{u"Aad"_s, 12}, {u"AName"_s, u"Undefined Member"_s}}, u"'x' is not a valid integer value"_s);

    // Relays.
    row("relay: pause unit 1 is seconds", kwm, {{u"ActionID"_s, u"PAUZE130"_s}, {u"ActionNr"_s, 43}},
        {{u"Agr"_s, 1}, {u"Aad"_s, 30}, {u"AName"_s, u"Internal Pauze: 30 sec"_s}, {u"AActionNr"_s, 1}});
    row("relay: lowest ActionNr is an error", kwm, {{u"ActionNr"_s, std::numeric_limits<int>::min()}},
        {{u"AActionNr"_s, kNull}}, u"ActionNr -2147483648 gives no action number"_s);
    row("relay: ActionNr 42 below the lowest that fits", kwm,
        {{u"ActionNr"_s, std::numeric_limits<int>::min() + 42}},
        {{u"AActionNr"_s, std::numeric_limits<int>::min()}});
    row("relay: pause unit 8 is minutes", kwm, {{u"ActionID"_s, u"PAUZE830"_s}},
        {{u"AName"_s, u"Internal Pauze: 30 min"_s}});
    // RELTIM IDs put the timer value in Aad with group 0, and function 96 reads Timer/Direct.
    // RELTIM7 is taken as a timer too.
    row("relay: timer", kwm, {{u"ActionID"_s, u"RELTIM250"_s}, {u"Function"_s, 96}},
        {{u"Aad"_s, 250},
         {u"Agr"_s, 0},
         {u"AName"_s, u"Timer Value: 250"_s},
         {u"Afct"_s, u"Timer/Direct"_s}});
    row("relay: timer without value", kwm, {{u"ActionID"_s, u"RELTIM"_s}},
        {{u"AName"_s, u"Undefined Member"_s}}, u"'' is not a valid integer value"_s);
    row("relay: member", kwm, member, {{u"Aad"_s, 21}, {u"Agr"_s, 4}, {u"AName"_s, u"Keuken"_s}});
    row("relay: member whose ID begins like a timer", kwm, {{u"ActionID"_s, u"RELTIM7"_s}},
        {{u"Aad"_s, 7}, {u"Agr"_s, 0}, {u"AName"_s, u"Timer Value: 7"_s}});
    row("relay: data word", kwm, dataWord, {{u"Aad"_s, 9}, {u"Agr"_s, 1}, {u"AName"_s, u"Hal"_s}});

    // Clock.
    row("clock: function 17", cun, {{u"Function"_s, 17}}, {{u"Afct"_s, u"****"_s}, {u"Aad"_s, 0}});
    row("clock: function 16", cun, {{u"Function"_s, 16}}, {{u"Afct"_s, u"Reset"_s}});
    row("clock: function 18", cun, {{u"Function"_s, 18}}, {{u"Afct"_s, u"Reset"_s}});
    row("clock: member", cun, member, {{u"Aad"_s, 21}, {u"Agr"_s, 4}, {u"AName"_s, u"Keuken"_s}});

    // Read-out.
    row("read-out: on, flank 1, function 3 group 5", readOut, {{u"LSB1"_s, 130}, {u"MSB"_s, 53}},
        {{u"On_Off"_s, true}, {u"Flank"_s, 1}, {u"Function"_s, 48}, {u"Group"_s, 5}, {u"AFct"_s, u"Set"_s}});
    // LSB1 1 with MSB 0 is off, every derived number is 0, and AFct shows a dash.
    row("read-out: off", readOut, {{u"LSB1"_s, 1}, {u"MSB"_s, 0}},
        {{u"On_Off"_s, false}, {u"Flank"_s, 0}, {u"Function"_s, 0}, {u"Group"_s, 0}, {u"AFct"_s, u"-"_s}});
    // MSB 16 alone turns the read-out on, even though LSB1 is below 128.
    row("read-out: MSB above 0 counts as on", readOut, {{u"LSB1"_s, 5}, {u"MSB"_s, 16}},
        {{u"On_Off"_s, true},
         {u"Flank"_s, -123},
         {u"Function"_s, 16},
         {u"Group"_s, 0},
         {u"AFct"_s, u"Reset"_s}});
    row("read-out: raw value without a code", readOut, {{u"LSB1"_s, 200}, {u"MSB"_s, 0}},
        {{u"On_Off"_s, true}, {u"Flank"_s, 72}});
    // Each LSB1 here is 128 plus the code in the row name, for example 196 is 128 plus 68. A code
    // with a known flank maps to that flank, 200 keeps its raw 72, and LSB1 5 gives 5 minus 128,
    // which is -123.
    row("read-out: 68 is flank 10", readOut, {{u"LSB1"_s, 196}}, {{u"Flank"_s, 10}});
    row("read-out: 64 is flank 9", readOut, {{u"LSB1"_s, 192}}, {{u"Flank"_s, 9}});
    row("read-out: 32 is flank 5", readOut, {{u"LSB1"_s, 160}}, {{u"Flank"_s, 5}});
    row("read-out: 8 is flank 4", readOut, {{u"LSB1"_s, 136}}, {{u"Flank"_s, 4}});
    row("read-out: 4 is flank 3", readOut, {{u"LSB1"_s, 132}}, {{u"Flank"_s, 3}});
    row("read-out: 3 is flank 2", readOut, {{u"LSB1"_s, 131}}, {{u"Flank"_s, 2}});
    row("read-out: MSB above 255", readOut, {{u"LSB1"_s, 128}, {u"MSB"_s, 300}},
        {{u"Function"_s, 240}, {u"Group"_s, 60}, {u"AFct"_s, u"Program"_s}});
    row("read-out: MSB below 0", readOut, {{u"LSB1"_s, 128}, {u"MSB"_s, -3}},
        {{u"On_Off"_s, true}, {u"Flank"_s, 0}, {u"Function"_s, 0}, {u"Group"_s, -3}, {u"AFct"_s, u"-"_s}});
}

void TestModuleRules::rules()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, derived);
    QFETCH(QString, error);
    // Each row starts from a fresh fixture holding K1 as a lookup member, with the row's table
    // newly created.
    RulesFixture f;
    f.addLookupMember(u"K1"_s, 4, 21, u"Keuken"_s);
    ClientTable &t = *f.module.table(table);
    t.CreateDataSet();
    RulesFixture::verifyRecord(t, stored, derived, error);
}

void TestModuleRules::relayFieldsAreComputedWhenFetchedNotWhileEdited()
{
    RulesFixture f;
    f.addLookupMember(u"K1"_s, 4, 21, u"Keuken"_s);
    ClientTable &kwm = *f.module.cdsKWM;
    kwm.CreateDataSet();
    RulesFixture::append(kwm, {{u"ActionID"_s, u"K1"_s}});
    QCOMPARE(kwm.FieldByName(u"AName"_s)->AsString(), u"Keuken"_s);
    kwm.Edit();
    kwm.FieldByName(u"ActionID"_s)->setAsString(u"RELTIM9"_s);
    // After Edit changes ActionID, AName still shows the fetched Keuken, and only Post brings the
    // timer text.
    QCOMPARE(kwm.FieldByName(u"AName"_s)->AsString(), u"Keuken"_s);
    kwm.Post();
    QCOMPARE(kwm.FieldByName(u"AName"_s)->AsString(), u"Timer Value: 9"_s);
}

QTEST_GUILESS_MAIN(TestModuleRules)
#include "tst_ModuleRules.moc"
