// The member type and version look-ups of the data module.
#include "RulesFixture.h"
#include "project/TDataModuleNXS.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMemberTypes : public QObject
{
    Q_OBJECT
private slots:
    void findMemberType_data();
    void findMemberType();
    void actionVersionNr_data();
    void actionVersionNr();
    void versionNrOfTheCurrentMember_data();
    void versionNrOfTheCurrentMember();
    void versionNrNeedsAnOpenMembersTable();
    void factoryMemberText_data();
    void factoryMemberText();
    void clearFactoryMemberType_data();
    void clearFactoryMemberType();
    void emailAddresses_data();
    void emailAddresses();
    void dimmerGetsItsSceneAndGroupMembers();
    void dimmerMembersInGroup0();
    void dimmerFilterGoesOffAlsoWhenAPostIsRefused();
};

void TestMemberTypes::findMemberType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("KWM") << u"KWM"_s << 1;
    // Matching is case-sensitive. Any text without a match, including an empty one, gives 300.
    QTest::newRow("case matters") << u"kwm"_s << 300;
    QTest::newRow("Rovu") << u"Rovu"_s << 19;
    // Two texts map to 19: Rovu and this one.
    QTest::newRow("added to module") << u"Toegevoegd aan module"_s << 19;
    QTest::newRow("empty") << QString() << 300;
    QTest::newRow("CH7") << u"CH7"_s << 28;
    QTest::newRow("ZETH") << u"ZETH"_s << 25;
    QTest::newRow("TewoP") << u"TewoP"_s << 26;
    // Old prefixes map to numbers from 219 up, but only as the bare prefix. With an underscore or
    // a version suffix, the text gives 300.
    QTest::newRow("old dimmer prefix") << u"ulm"_s << 219;
    QTest::newRow("old push-button prefix") << u"gz"_s << 222;
    QTest::newRow("old infrared prefix") << u"yv"_s << 223;
    QTest::newRow("old switching prefix") << u"J"_s << 228;
    QTest::newRow("prefix with underscore") << u"ulm_"_s << 300;
    QTest::newRow("version identifier") << u"KWM_7"_s << 300;
}

void TestMemberTypes::findMemberType()
{
    QFETCH(QString, text);
    RulesFixture f;
    QTEST(f.module.FindMemberType(text), "number");
}

void TestMemberTypes::actionVersionNr_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("number");
    // The integer after the first underscore is returned; anything that is not a whole number
    // there gives 0.
    QTest::newRow("HAQ_57") << u"HAQ_57"_s << 57;
    QTest::newRow("TUQ_41") << u"TUQ_41"_s << 41;
    QTest::newRow("YAB_70") << u"YAB_70"_s << 70;
    QTest::newRow("ZOQ_130") << u"ZOQ_130"_s << 130;
    QTest::newRow("no underscore") << u"Ghost"_s << 0;
    QTest::newRow("no number") << u"KWM_x"_s << 0;
    QTest::newRow("nothing after") << u"KWM_"_s << 0;
    QTest::newRow("old generation") << u"gz_1.14"_s << 0;
    // Only the first underscore splits, which leaves B_3, and that is not a number.
    QTest::newRow("first underscore counts") << u"A_B_3"_s << 0;
}

void TestMemberTypes::actionVersionNr()
{
    QFETCH(QString, identifier);
    RulesFixture f;
    QTEST(f.module.GetActionVersionNr(identifier), "number");
}

void TestMemberTypes::versionNrOfTheCurrentMember_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QVariant>("memberType");
    QTest::addColumn<int>("number");
    QTest::newRow("current generation") << u"KWM_7"_s << QVariant(1) << 7;
    // A null MemberType is taken as 0, and the version number is still read.
    QTest::newRow("no type counts as 0") << u"HAQ_57"_s << QVariant() << 57;
    QTest::newRow("no underscore") << u"Rovu"_s << QVariant(19) << 0;
    QTest::newRow("old generation") << u"gz_1.14"_s << QVariant(222) << 0;
    QTest::newRow("old generation without _1.") << u"J_20/6"_s << QVariant(228) << 0;
    // Type 300, the value FindMemberType gives for no match, yields 0 even with a valid KWM_7
    // version.
    QTest::newRow("unknown type") << u"KWM_7"_s << QVariant(300) << 0;
}

void TestMemberTypes::versionNrOfTheCurrentMember()
{
    QFETCH(QString, version);
    QFETCH(QVariant, memberType);
    RulesFixture f;
    RulesFixture::append(
        *f.module.cdsMembers,
        {{u"MemberID"_s, u"V1"_s}, {u"Group"_s, 9}, {u"Version"_s, version}, {u"MemberType"_s, memberType}});
    // GetVersionNr takes no argument and reads the record under the cursor, so the cursor is moved
    // before the call.
    f.module.cdsMembers->Last();
    QTEST(f.module.GetVersionNr(), "number");
}

void TestMemberTypes::versionNrNeedsAnOpenMembersTable()
{
    RulesFixture f;
    f.module.cdsMembers->Close();
    // Reading the current member's version needs the members table open; when it is closed, the
    // call throws Error.
    QVERIFY_THROWS_EXCEPTION(Error, f.module.GetVersionNr());
}

void TestMemberTypes::factoryMemberText_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("code");
    // Only the addresses listed above have a code, and 46 and 47 share one.
    QTest::newRow("2") << 2 << u"ZOQ"_s;
    QTest::newRow("15") << 15 << u"TEW"_s;
    QTest::newRow("35") << 35 << u"NEK"_s;
    QTest::newRow("46") << 46 << u"QP5B5V"_s;
    QTest::newRow("47") << 47 << u"QP5B5V"_s;
    QTest::newRow("49") << 49 << u"UVE35"_s;
    // Each address here expects an empty string, including neighbours of coded ones such as 34,
    // 36, 45 and 50.
    for (const int address : {-1, 0, 1, 8, 10, 12, 16, 34, 36, 45, 50})
        QTest::addRow("%d", address) << address << QString();
}

void TestMemberTypes::factoryMemberText()
{
    QFETCH(int, address);
    RulesFixture f;
    QTEST(f.module.FindFactoryMemberText(address), "code");
}

void TestMemberTypes::clearFactoryMemberType_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("code");
    // Versions come in blocks of ten that share one code: 1 and 10 both give KWM, and 11 starts
    // the next block.
    QTest::newRow("1") << 1 << u"KWM"_s;
    QTest::newRow("10") << 10 << u"KWM"_s;
    QTest::newRow("11") << 11 << u"LXA1C"_s;
    QTest::newRow("shared block 21..30") << 25 << u"ZOQ"_s;
    QTest::newRow("shared block 41..50") << 41 << u"TUQ"_s;
    QTest::newRow("80") << 80 << u"YAB"_s;
    QTest::newRow("120") << 120 << u"DAW"_s;
    // Some blocks have no code, and anything above 210 or below 1 gives an empty string.
    QTest::newRow("shared block 121..130") << 125 << QString();
    QTest::newRow("150") << 150 << QString();
    QTest::newRow("151") << 151 << u"TEW"_s;
    QTest::newRow("210") << 210 << u"PXL"_s;
    QTest::newRow("211") << 211 << QString();
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("-5") << -5 << QString();
}

void TestMemberTypes::clearFactoryMemberType()
{
    QFETCH(int, version);
    RulesFixture f;
    QTEST(f.module.ClearFactoryMemberType(version), "code");
}

void TestMemberTypes::emailAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    // The usual row shows that full stops, underscores, hyphens and digits are accepted in the
    // local part. The later rows show that plus signs, spaces and letters outside ASCII are
    // refused.
    QTest::newRow("shortest") << u"a@bc.de"_s << true;
    QTest::newRow("usual") << u"jan.de_vries-2@norvex.example.be"_s << true;
    QTest::newRow("three-character domain") << u"a@b.c"_s << false;
    QTest::newRow("one character after the full stop") << u"a@bcd.e"_s << false;
    QTest::newRow("no full stop") << u"a@bcdef"_s << false;
    QTest::newRow("no at sign") << u"abc.de"_s << false;
    QTest::newRow("empty local part") << u"@bc.de"_s << false;
    QTest::newRow("plus sign") << u"a+b@bc.de"_s << false;
    QTest::newRow("two at signs") << u"a@b@cd.ef"_s << false;
    QTest::newRow("space") << u"a b@bc.de"_s << false;
    QTest::newRow("letter outside ASCII") << u"é@bc.de"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestMemberTypes::emailAddresses()
{
    QFETCH(QString, address);
    RulesFixture f;
    QTEST(f.module.IsEmailValid(address), "valid");
}

namespace {

// Walks the table from First to Eof in the order of its current index and leaves the cursor at
// Eof.
QStringList memberIds(ClientTable &members)
{
    QStringList ids;
    for (members.First(); !members.Eof(); members.Next())
        ids.append(members.FieldByName(u"MemberID"_s)->AsString());
    return ids;
}

} // namespace

void TestMemberTypes::dimmerGetsItsSceneAndGroupMembers()
{
    RulesFixture f;
    ClientTable &members = *f.module.cdsMembers;
    // The MemberID index makes memberIds return sorted IDs and lets FindKey search by MemberID.
    members.setIndexName(u"cdsMembersIndexMemberID"_s);
    // X takes group 3 address 220 in cdsFindAction, while Y is in group 4.
    RulesFixture::append(*f.module.cdsFindAction,
                         {{u"MemberID"_s, u"X"_s}, {u"Group"_s, 3}, {u"Address"_s, 220}});
    RulesFixture::append(*f.module.cdsFindAction,
                         {{u"MemberID"_s, u"Y"_s}, {u"Group"_s, 4}, {u"Address"_s, 221}});
    // For group 3, the expected IDs are 3000, then the address, then Rovu, for 219, 221 to 229 and
    // 254. 220 is missing because X already holds it in group 3, while Y in group 4 does not block
    // 221. Eleven added members plus the fixture's M1 make twelve.
    f.module.CreateLxa1CAddMembers(3);

    const QStringList added{u"3000219Rovu"_s, u"3000221Rovu"_s, u"3000222Rovu"_s, u"3000223Rovu"_s,
                            u"3000224Rovu"_s, u"3000225Rovu"_s, u"3000226Rovu"_s, u"3000227Rovu"_s,
                            u"3000228Rovu"_s, u"3000229Rovu"_s, u"3000254Rovu"_s};
    QCOMPARE(memberIds(members), added + QStringList{u"M1"_s});
    QVERIFY(members.FindKey({u"3000219Rovu"_s}));
    QCOMPARE(members.FieldByName(u"Name"_s)->AsString(), u"GroepsReset Dim"_s);
    QCOMPARE(members.FieldByName(u"Version"_s)->AsString(), u"Rovu"_s);
    QCOMPARE(members.FieldByName(u"Group"_s)->AsInteger(), 3);
    QCOMPARE(members.FieldByName(u"Address"_s)->AsInteger(), 219);
    // The added members carry the Version Rovu but a null MemberType.
    QVERIFY(members.FieldByName(u"MemberType"_s)->IsNull());
    QVERIFY(members.FindKey({u"3000229Rovu"_s}));
    QCOMPARE(members.FieldByName(u"Name"_s)->AsString(), u"Record Sfeer Dim"_s);
    QVERIFY(members.FindKey({u"3000254Rovu"_s}));
    QCOMPARE(members.FieldByName(u"Name"_s)->AsString(), u"Groepssturing Dim"_s);
    // CreateLxa1CAddMembers must leave cdsFindAction unfiltered and holding its two records as
    // before.
    QVERIFY(!f.module.cdsFindAction->Filtered());
    QCOMPARE(f.module.cdsFindAction->RecordCount(), 2);

    // Once the members lookup holds them, a second call adds nothing.
    for (members.First(); !members.Eof(); members.Next()) {
        RulesFixture::append(*f.module.cdsFindAction,
                             {{u"MemberID"_s, members.FieldByName(u"MemberID"_s)->AsString()},
                              {u"Group"_s, members.FieldByName(u"Group"_s)->AsInteger()},
                              {u"Address"_s, members.FieldByName(u"Address"_s)->AsInteger()}});
    }
    f.module.CreateLxa1CAddMembers(3);
    QCOMPARE(members.RecordCount(), 12);
}

void TestMemberTypes::dimmerMembersInGroup0()
{
    RulesFixture f;
    // Thirteen records means twelve were added. Nothing was put in cdsFindAction here, so 220 is
    // added too, and group 0 IDs start with 0, as in 0219Rovu.
    f.module.CreateLxa1CAddMembers(0);
    f.module.cdsMembers->setIndexName(u"cdsMembersIndexMemberID"_s);
    QVERIFY(f.module.cdsMembers->FindKey({u"0219Rovu"_s}));
    QVERIFY(f.module.cdsMembers->FindKey({u"0254Rovu"_s}));
    QCOMPARE(f.module.cdsMembers->RecordCount(), 13);
}

void TestMemberTypes::dimmerFilterGoesOffAlsoWhenAPostIsRefused()
{
    RulesFixture f;
    // Group 16 is outside 0..15, so posting the first new member fails and the call throws Error.
    QVERIFY_THROWS_EXCEPTION(Error, f.module.CreateLxa1CAddMembers(16));
    // The filter on cdsFindAction must be off even after the failure.
    QVERIFY(!f.module.cdsFindAction->Filtered());
    // The refused member is left in insert state. Cancel drops it and leaves only the fixture's
    // record.
    f.module.cdsMembers->Cancel();
    QCOMPARE(f.module.cdsMembers->RecordCount(), 1);
}

QTEST_GUILESS_MAIN(TestMemberTypes)
#include "tst_MemberTypes.moc"
