// The shared decoder of action references and the defaults of module action records.
#include "RulesFixture.h"
#include "project/TDataModuleNXS.h"
#include "project/rules/ActionReference.h"
#include "project/rules/RuleError.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Tests how rules::ActionReference reads action texts, and the derived fields and keys the data
// module fills in on action tables. Each case uses a fresh RulesFixture.
class TestActionDecoder : public QObject
{
    Q_OBJECT
private slots:
    void referenceForms_data();
    void referenceForms();
    void referenceNumbers_data();
    void referenceNumbers();
    void decoderTables_data();
    void decoderTables();
    void decoderNamesItsTableInCalcDataSet();
    void newActionsBelongToTheCurrentMember_data();
    void newActionsBelongToTheCurrentMember();
    void moduleActionKeys_data();
    void moduleActionKeys();
    void keysFollowTheMemberOnlyWhenPostedAgain();
};

namespace {

// Every table whose derived fields are the shared decoder's.
const QStringList kDecoderTables{u"cdsHAQ"_s,   u"cdsDAW"_s, u"cdsFOT"_s,    u"cdsVOY"_s,    u"cdsMVZ"_s,
                                 u"cdsLxa1C"_s, u"cdsWUR"_s, u"cdsYAB"_s,    u"cdsPXL"_s,    u"cdsBOS"_s,
                                 u"cdsJEW"_s,   u"cdsCH7"_s, u"cdsOldDim"_s, u"cdsOldRC5"_s, u"cdsEXTMSG"_s};

// The module action tables, with their key field and whether the key is switch-and-register based.
struct KeyedTable
{
    QString table;
    QString keyField;
    // True when the key is stored as text; key() then builds the expected value as a string.
    bool textKey;
    // True when the key comes from the Switch and Register fields instead of ActionNr.
    bool bySwitch;
};
// Nineteen tables. Key field names are used exactly as written here, case included, because each
// is passed to FieldByName.
const QList<KeyedTable> kKeyedTables{
    {u"cdsHAQ"_s, u"HAQModuleID"_s, true, false},
    {u"cdsDAW"_s, u"DAWModuleID"_s, true, false},
    {u"cdsFOT"_s, u"FOTModuleID"_s, true, false},
    {u"cdsVOY"_s, u"VOYModuleID"_s, true, false},
    {u"cdsMVZ"_s, u"MVZModuleID"_s, true, false},
    {u"cdsLxa1C"_s, u"Lxa1CModuleID"_s, true, false},
    {u"cdsWUR"_s, u"WURModuleID"_s, true, false},
    {u"cdsYAB"_s, u"YABModuleID"_s, true, false},
    {u"cdsPXL"_s, u"PXLModuleID"_s, true, false},
    {u"cdsBOS"_s, u"BOSModuleID"_s, true, false},
    {u"cdsJEW"_s, u"JEWModuleID"_s, true, false},
    {u"cdsCH7"_s, u"CH7ModuleID"_s, true, false},
    {u"cdsOldDim"_s, u"OldDimModuleID"_s, false, false},
    {u"cdsOldRC5"_s, u"OldRC5ModuleID"_s, false, false},
    {u"cdsOldLogic"_s, u"OldLogicModuleID"_s, false, false},
    {u"cdsKWM"_s, u"KWMModuleID"_s, false, false},
    {u"cdsZOQ"_s, u"ZoqModuleID"_s, false, true},
    {u"cdsInOld"_s, u"ZOQModuleID"_s, false, true},
    {u"cdsCUN"_s, u"CUNModuleID"_s, false, true},
};

// The expected key in the form the table stores it: key(t, 220) is the string 220 for cdsMVZ and
// the integer 220 for cdsOldDim.
QVariant key(const KeyedTable &t, int value)
{
    return t.textKey ? QVariant(QString::number(value)) : QVariant(value);
}

} // namespace

// Matching is case sensitive throughout. DATAW, MISCW and EmptyButton must be the whole text,
// while PushPulse, PAUZE and RELTIM only need to start it. A text that fits no form is read as a
// member reference.
void TestActionDecoder::referenceForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dataWord");
    QTest::addColumn<bool>("pushPulse");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<bool>("emptyButton");
    QTest::newRow("empty") << u""_s << false << false << false << false << false;
    QTest::newRow("data word") << u"DATAW"_s << true << false << false << false << false;
    QTest::newRow("misc word") << u"MISCW"_s << true << false << false << false << false;
    QTest::newRow("data word in lower case is a member")
        << u"dataw"_s << false << false << false << false << false;
    QTest::newRow("data word with more is a member")
        << u"DATAW1"_s << false << false << false << false << false;
    QTest::newRow("push-pulse alone") << u"PushPulse"_s << false << true << false << false << false;
    QTest::newRow("push-pulse with text") << u"PushPulse3"_s << false << true << false << false << false;
    QTest::newRow("push-pulse cut short") << u"PushPuls"_s << false << false << false << false << false;
    QTest::newRow("pause") << u"PAUZE805"_s << false << false << true << false << false;
    QTest::newRow("pause in lower case") << u"pauze805"_s << false << false << false << false << false;
    QTest::newRow("relay timer") << u"RELTIM250"_s << false << false << false << true << false;
    QTest::newRow("empty button") << u"EmptyButton"_s << false << false << false << false << true;
    QTest::newRow("empty button with more") << u"EmptyButton2"_s << false << false << false << false << false;
}

void TestActionDecoder::referenceForms()
{
    QFETCH(QString, text);
    const rules::ActionReference reference(text);
    // Only an empty text counts as empty.
    QCOMPARE(reference.isEmpty(), text.isEmpty());
    QTEST(reference.isDataWord(), "dataWord");
    QTEST(reference.isPushPulse(), "pushPulse");
    QTEST(reference.isPause(), "pause");
    QTEST(reference.isRelayTimer(), "timer");
    QTEST(reference.isEmptyButton(), "emptyButton");
}

// For a pause, the first character after PAUZE is the unit and the rest is the length, so 805
// gives unit 8 and length 5, and 130 gives unit 1 and length 30. For RELTIM, everything after it
// is the timer value. A null column means the accessor must throw RuleError.
void TestActionDecoder::referenceNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("length"); // pause length or timer value; null: fails
    QTest::addColumn<QVariant>("unit");   // pause unit; null: fails
    QTest::newRow("seconds, leading zero") << u"PAUZE805"_s << QVariant(5) << QVariant(8);
    QTest::newRow("minutes") << u"PAUZE130"_s << QVariant(30) << QVariant(1);
    QTest::newRow("no number") << u"PAUZE"_s << QVariant() << QVariant();
    QTest::newRow("unit only") << u"PAUZE8"_s << QVariant() << QVariant(8);
    // The unit and the length are read separately: a bad unit still leaves the length of 12
    // readable.
    QTest::newRow("unit no digit") << u"PAUZEx12"_s << QVariant(12) << QVariant();
    QTest::newRow("length no number") << u"PAUZE81a"_s << QVariant() << QVariant(8);
    // The digits are valid, but the value does not fit, so the length fails while the unit still
    // reads 8.
    QTest::newRow("length too large") << u"PAUZE899999999999"_s << QVariant() << QVariant(8);
    QTest::newRow("timer") << u"RELTIM250"_s << QVariant(250) << QVariant();
    QTest::newRow("timer without value") << u"RELTIM"_s << QVariant() << QVariant();
}

void TestActionDecoder::referenceNumbers()
{
    QFETCH(QString, text);
    QFETCH(QVariant, length);
    QFETCH(QVariant, unit);
    const rules::ActionReference reference(text);
    // Pauses report their length and everything else its timer value, so one column serves both.
    const auto number = [&] {
        return reference.isPause() ? reference.pauseLength() : reference.timerValue();
    };
    if (length.isNull())
        QVERIFY_THROWS_EXCEPTION(RuleError, number());
    else
        QCOMPARE(number(), length.toInt());
    // Only pauses have a unit; timer rows end here.
    if (!reference.isPause())
        return;
    if (unit.isNull())
        QVERIFY_THROWS_EXCEPTION(RuleError, reference.pauseUnit());
    else
        QCOMPARE(reference.pauseUnit(), unit.toInt());
}

// The 14 cases are crossed with the 15 decoder tables, giving 210 rows. In the function cases, the
// value divided by 16 with truncation picks the entry: 48 and 52 both give Set, 255 gives Program,
// and -15 gives Null. Function 0 alone shows an empty text. 256 and -16 fall outside the list and
// fail with the index that was tried. In the 256 case the empty AName shows that fields set before
// the failure keep their values.
void TestActionDecoder::decoderTables_data()
{
    addRuleColumns();
    struct Case
    {
        const char *name;
        QVariantMap stored;
        QVariantMap derived;
        QString error;
    };
    const QList<Case> cases{
        {"no target, function 48",
         {{u"Function"_s, 48}},
         {{u"Aad"_s, 0}, {u"Agr"_s, 0}, {u"AName"_s, u""_s}, {u"Afct"_s, u"Set"_s}},
         {}},
        {"data word",
         {{u"ActionID"_s, u"DATAW"_s}, {u"DataAd"_s, 12}, {u"DataGr"_s, 3}, {u"DataName"_s, u"Hall"_s}},
         {{u"Aad"_s, 12}, {u"Agr"_s, 3}, {u"AName"_s, u"Hall"_s}, {u"Afct"_s, u""_s}},
         {}},
        {"misc word",
         {{u"ActionID"_s, u"MISCW"_s}, {u"DataAd"_s, 12}, {u"DataGr"_s, 3}, {u"DataName"_s, u"Hall"_s}},
         {{u"Aad"_s, 12}, {u"Agr"_s, 3}, {u"AName"_s, u"Hall"_s}},
         {}},
        {"data word in lower case is a member",
         {{u"ActionID"_s, u"dataw"_s}, {u"DataAd"_s, 12}},
         {{u"Aad"_s, 9}, {u"Agr"_s, 1}, {u"AName"_s, u"Lower"_s}},
         {}},
        {"prefix finds the first member",
         {{u"ActionID"_s, u"AB"_s}},
         {{u"Aad"_s, 30}, {u"Agr"_s, 3}, {u"AName"_s, u"Abc"_s}},
         {}},
        {"whole ID",
         {{u"ActionID"_s, u"ABD"_s}},
         {{u"Aad"_s, 31}, {u"Agr"_s, 4}, {u"AName"_s, u"Abd"_s}},
         {}},
        {"no such member",
         {{u"ActionID"_s, u"ABX"_s}, {u"Function"_s, 16}},
         {{u"Aad"_s, kNull}, {u"Agr"_s, kNull}, {u"AName"_s, u"Undefined Member"_s}, {u"Afct"_s, u"Reset"_s}},
         {}},
        {"case matters", {{u"ActionID"_s, u"abd"_s}}, {{u"AName"_s, u"Undefined Member"_s}}, {}},
        {"function 0", {{u"Function"_s, 0}}, {{u"Afct"_s, u""_s}}, {}},
        {"low nibble ignored", {{u"Function"_s, 52}}, {{u"Afct"_s, u"Set"_s}}, {}},
        {"highest function", {{u"Function"_s, 255}}, {{u"Afct"_s, u"Program"_s}}, {}},
        {"negative function toward zero", {{u"Function"_s, -15}}, {{u"Afct"_s, u"Null"_s}}, {}},
        {"function 256",
         {{u"Function"_s, 256}},
         {{u"AName"_s, u""_s}},
         u"FunctionList index out of bounds (16)"_s},
        {"function -16", {{u"Function"_s, -16}}, {}, u"FunctionList index out of bounds (-1)"_s},
    };
    for (const QString &table : kDecoderTables) {
        for (const Case &c : cases)
            QTest::addRow("%s: %s", qPrintable(table), c.name) << table << c.stored << c.derived << c.error;
    }
}

void TestActionDecoder::decoderTables()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, derived);
    QFETCH(QString, error);
    // The ABD member is added before ABC, so the prefix AB finding ABC shows the search goes by
    // MemberID order, not by insertion order. The lower-case dataw member is found as an ordinary
    // member, and DataAd is ignored.
    RulesFixture f;
    f.addLookupMember(u"ABD"_s, 4, 31, u"Abd"_s);
    f.addLookupMember(u"ABC"_s, 3, 30, u"Abc"_s);
    f.addLookupMember(u"dataw"_s, 1, 9, u"Lower"_s);
    f.addLookupMember(u"DATAW1"_s, 5, 50, u"Upper"_s);
    // The table under test is chosen by the row's name and given its own dataset.
    ClientTable &t = *f.module.table(table);
    t.CreateDataSet();
    RulesFixture::verifyRecord(t, stored, derived, error);
    // Only a search changes the lookup's order.
    QCOMPARE(f.module.cdsLookup1->IndexName(), stored.value(u"ActionID"_s).toString().isEmpty()
                                                   ? u"cdsLookup1IndexName"_s
                                                   : u"cdsLookup1IndexMemberID"_s);
}

// The decoder leaves the lookup on K1 after cdsMVZ, and decoding a cdsFOT record afterwards must
// not change the name already shown on cdsMVZ.
void TestActionDecoder::decoderNamesItsTableInCalcDataSet()
{
    RulesFixture f;
    f.addLookupMember(u"K1"_s, 4, 21, u"Keuken"_s);
    f.module.cdsMVZ->CreateDataSet();
    RulesFixture::append(*f.module.cdsMVZ, {{u"ActionID"_s, u"K1"_s}});
    // The decoder leaves the lookup on the member it found.
    QCOMPARE(f.module.cdsLookup1->FieldByName(u"MemberID"_s)->AsString(), u"K1"_s);
    f.module.cdsFOT->CreateDataSet();
    RulesFixture::append(*f.module.cdsFOT, {{u"ActionID"_s, u"K1"_s}});
    QCOMPARE(f.module.cdsFOT->FieldByName(u"AName"_s)->AsString(), u"Keuken"_s);
    QCOMPARE(f.module.cdsMVZ->FieldByName(u"AName"_s)->AsString(), u"Keuken"_s);
}

void TestActionDecoder::newActionsBelongToTheCurrentMember_data()
{
    QTest::addColumn<QString>("table");
    for (const KeyedTable &t : kKeyedTables)
        QTest::newRow(qPrintable(t.table)) << t.table;
}

// Right after M0 is appended, the members cursor is on M0, so a new action takes that ID. Cancel
// discards that record, and after Last() the current member is M1, which the next new action
// takes.
void TestActionDecoder::newActionsBelongToTheCurrentMember()
{
    QFETCH(QString, table);
    RulesFixture f;
    RulesFixture::append(*f.module.cdsMembers,
                         {{u"MemberID"_s, u"M0"_s}, {u"Group"_s, 0}, {u"Address"_s, 1}});
    ClientTable &t = *f.module.table(table);
    t.CreateDataSet();
    t.Append();
    QCOMPARE(t.FieldByName(u"MemberID"_s)->AsString(), u"M0"_s);
    t.Cancel();
    f.module.cdsMembers->Last();
    t.Append();
    QCOMPARE(t.FieldByName(u"MemberID"_s)->AsString(), u"M1"_s);
}

// For ActionNr tables, the expected keys fit group × 100 + address + action number: 2 × 100 + 17 +
// 3 = 220, and both 1 × 100 + 0 + 5 and 0 + 100 + 5 give 105. An empty action number adds nothing,
// giving 217.
void TestActionDecoder::moduleActionKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("address");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariant>("key");
    for (const KeyedTable &t : kKeyedTables) {
        const QString name = t.table;
        if (t.bySwitch) {
            QTest::addRow("%s: switch 2 register 4", qPrintable(name))
                << name << 2 << 17 << QVariantMap{{u"Switch"_s, 2}, {u"Register"_s, 4}} << key(t, 227);
            QTest::addRow("%s: switch 1 register 0", qPrintable(name))
                << name << 0 << 0 << QVariantMap{{u"Switch"_s, 1}, {u"Register"_s, 0}} << key(t, 1);
            QTest::addRow("%s: empty switch counts as 0", qPrintable(name))
                << name << 1 << 5 << QVariantMap{{u"Register"_s, 2}} << key(t, 103);
        } else {
            QTest::addRow("%s: action 3", qPrintable(name))
                << name << 2 << 17 << QVariantMap{{u"ActionNr"_s, 3}} << key(t, 220);
            // Two actions of different members may share a key.
            QTest::addRow("%s: group 1 address 0 action 5", qPrintable(name))
                << name << 1 << 0 << QVariantMap{{u"ActionNr"_s, 5}} << key(t, 105);
            QTest::addRow("%s: group 0 address 100 action 5", qPrintable(name))
                << name << 0 << 100 << QVariantMap{{u"ActionNr"_s, 5}} << key(t, 105);
            QTest::addRow("%s: empty action number counts as 0", qPrintable(name))
                << name << 2 << 17 << QVariantMap{} << key(t, 217);
        }
    }
}

void TestActionDecoder::moduleActionKeys()
{
    QFETCH(QString, table);
    QFETCH(int, group);
    QFETCH(int, address);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariant, key);
    RulesFixture f;
    // The fixture's member M1 is moved to the row's group and address before the action is
    // appended, because the key is taken from the current member when the record is posted.
    f.module.cdsMembers->Edit();
    f.module.cdsMembers->FieldByName(u"Group"_s)->setAsInteger(group);
    f.module.cdsMembers->FieldByName(u"Address"_s)->setAsInteger(address);
    f.module.cdsMembers->Post();
    ClientTable &t = *f.module.table(table);
    t.CreateDataSet();
    RulesFixture::append(t, stored);
    // Each table names its key differently, so the key field is found through kKeyedTables.
    for (const KeyedTable &k : kKeyedTables) {
        if (k.table == table)
            QCOMPARE(t.FieldByName(k.keyField)->Value(), key);
    }
}

// Changing the member's group does not touch an action already posted; only posting the action
// again rebuilds its key, from 220 to 520 with group 5.
void TestActionDecoder::keysFollowTheMemberOnlyWhenPostedAgain()
{
    RulesFixture f;
    ClientTable &mvz = *f.module.cdsMVZ;
    mvz.CreateDataSet();
    RulesFixture::append(mvz, {{u"ActionNr"_s, 3}});
    f.module.cdsMembers->Edit();
    f.module.cdsMembers->FieldByName(u"Group"_s)->setAsInteger(5);
    f.module.cdsMembers->Post();
    QCOMPARE(mvz.FieldByName(u"MVZModuleID"_s)->AsString(), u"220"_s);
    mvz.Edit();
    mvz.Post();
    QCOMPARE(mvz.FieldByName(u"MVZModuleID"_s)->AsString(), u"520"_s);
}

QTEST_GUILESS_MAIN(TestActionDecoder)
#include "tst_ActionDecoder.moc"
