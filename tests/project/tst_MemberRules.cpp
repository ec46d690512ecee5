// The members, search results and players rules.
#include "RulesFixture.h"
#include "project/TDataModuleNXS.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMemberRules : public QObject
{
    Q_OBJECT
private slots:
    void membersStayOnTheBus_data();
    void membersStayOnTheBus();
    void rules_data();
    void rules();
    void membersShowNothingWhileTheLookupIsClosed();
    void searchAndPlayersNeedAnOpenLookup_data();
    void searchAndPlayersNeedAnOpenLookup();
};

void TestMemberRules::membersStayOnTheBus_data()
{
    QTest::addColumn<QVariant>("group");
    QTest::addColumn<QVariant>("address");
    QTest::addColumn<QString>("error");
    // Group must lie in 0..15 and Address in 0..255. The rows try one past each end and both ends
    // themselves.
    QTest::newRow("group 16") << QVariant(16) << QVariant(1) << u"Group not in 0..15"_s;
    QTest::newRow("group -1") << QVariant(-1) << QVariant(1) << u"Group not in 0..15"_s;
    QTest::newRow("address 256") << QVariant(15) << QVariant(256) << u"Address not in 0..255"_s;
    QTest::newRow("address -1") << QVariant(0) << QVariant(-1) << u"Address not in 0..255"_s;
    // When both values are out of range, the expected message is the group one.
    QTest::newRow("both: the group is reported") << QVariant(16) << QVariant(300) << u"Group not in 0..15"_s;
    QTest::newRow("highest") << QVariant(15) << QVariant(255) << QString();
    QTest::newRow("lowest") << QVariant(0) << QVariant(0) << QString();
    // A null QVariant is expected to post as if it were 0.
    QTest::newRow("empty counts as 0") << QVariant() << QVariant() << QString();
}

void TestMemberRules::membersStayOnTheBus()
{
    QFETCH(QVariant, group);
    QFETCH(QVariant, address);
    QFETCH(QString, error);
    RulesFixture f;
    ClientTable &members = *f.module.cdsMembers;
    members.Append();
    members.FieldByName(u"MemberID"_s)->setAsString(u"N1"_s);
    members.FieldByName(u"Group"_s)->setValue(group);
    members.FieldByName(u"Address"_s)->setValue(address);
    if (error.isEmpty()) {
        members.Post();
        // The fixture's members table already holds one record, so a successful post makes two.
        QCOMPARE(members.RecordCount(), 2);
        return;
    }
    // Post is called a second time to capture the message text of the refusal.
    QVERIFY_THROWS_EXCEPTION(Error, members.Post());
    try {
        members.Post();
    } catch (const Error &e) {
        QCOMPARE(e.message(), error);
    }
    // The refused record stays in insert state with what was entered.
    QCOMPARE(members.State(), ClientTable::DataSetState::Insert);
    QCOMPARE(members.FieldByName(u"Group"_s)->Value(), group);
    members.Cancel();
    // Cancel drops the refused record and leaves only the fixture's record.
    QCOMPARE(members.RecordCount(), 1);
}

void TestMemberRules::rules_data()
{
    addRuleColumns();
    const QString members = u"cdsMembers"_s;
    const QString search = u"cdsSearch"_s;
    const QString players = u"cdsNuvoPlayers"_s;
    const auto row = [](const char *name, const QString &table, const QVariantMap &stored,
                        const QVariantMap &derived) {
        // Every row here expects no error, so the error column is always an empty string.
        QTest::newRow(name) << table << stored << derived << QString();
    };
    // ScreenID S is expected to give the values of lookup member S1, while an unknown ID yields
    // nulls and the Undefined Member name.
    row("member with a screen", members, {{u"MemberID"_s, u"N1"_s}, {u"ScreenID"_s, u"S"_s}},
        {{u"ScreenAddress"_s, 120}, {u"ScreenGroup"_s, 3}, {u"ScreenName"_s, u"Scherm"_s}});
    row("member without a screen", members, {{u"MemberID"_s, u"N1"_s}},
        {{u"ScreenAddress"_s, 0}, {u"ScreenGroup"_s, 0}, {u"ScreenName"_s, u""_s}});
    row("member with an unknown screen", members, {{u"MemberID"_s, u"N1"_s}, {u"ScreenID"_s, u"Q"_s}},
        {{u"ScreenAddress"_s, kNull}, {u"ScreenGroup"_s, kNull}, {u"ScreenName"_s, u"Undefined Member"_s}});
    // Search results expect Agr and Aad as text, unlike the integers that members and players get.
    // A record with no MemberID gets 0, 0 and an empty name.
    row("search result", search, {{u"MemberID"_s, u"S1"_s}},
        {{u"Agr"_s, u"3"_s}, {u"Aad"_s, u"120"_s}, {u"AName"_s, u"Scherm"_s}});
    row("search result without member", search, {{u"DataSet"_s, u"cdsHAQ"_s}},
        {{u"Agr"_s, u"0"_s}, {u"Aad"_s, u"0"_s}, {u"AName"_s, u""_s}});
    row("search result for no member", search, {{u"MemberID"_s, u"Q"_s}},
        {{u"Agr"_s, kNull}, {u"Aad"_s, kNull}, {u"AName"_s, u"Undefined Member"_s}});
    row("player", players, {{u"Mac"_s, u"m1"_s}, {u"MemberID"_s, u"S1"_s}},
        {{u"Address"_s, 120}, {u"Group"_s, 3}, {u"Name"_s, u"Scherm"_s}});
    row("player without member", players, {{u"Mac"_s, u"m1"_s}},
        {{u"Address"_s, 0}, {u"Group"_s, 0}, {u"Name"_s, u""_s}});
    row("player for no member", players, {{u"Mac"_s, u"m1"_s}, {u"MemberID"_s, u"Q"_s}},
        {{u"Address"_s, kNull}, {u"Group"_s, kNull}, {u"Name"_s, u"Undefined Member"_s}});
}

void TestMemberRules::rules()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, derived);
    QFETCH(QString, error);
    RulesFixture f;
    // S1 sits between two other lookup members, so neither the first nor the last lookup record
    // matches it.
    f.addLookupMember(u"A0"_s, 9, 99, u"Ander"_s);
    f.addLookupMember(u"S1"_s, 3, 120, u"Scherm"_s);
    f.addLookupMember(u"Z9"_s, 8, 88, u"Zolder"_s);
    ClientTable &t = *f.module.table(table);
    // The members table is already open in the fixture; only tables that are not yet open are
    // created here.
    if (!t.Active())
        t.CreateDataSet();
    // The lookup is put on another index and moved to its last record. The check afterwards
    // requires the rules to leave that index as it was.
    f.module.cdsLookup1->setIndexName(u"cdsLookup1IndexMemberID"_s);
    f.module.cdsLookup1->Last();
    RulesFixture::verifyRecord(t, stored, derived, error);
    QCOMPARE(f.module.cdsLookup1->IndexName(), u"cdsLookup1IndexMemberID"_s);
}

void TestMemberRules::membersShowNothingWhileTheLookupIsClosed()
{
    RulesFixture f;
    f.module.cdsLookup1->Close();
    // With the lookup closed, members get null derived fields and no error, unlike search results
    // and players below.
    RulesFixture::verifyRecord(
        *f.module.cdsMembers, {{u"MemberID"_s, u"N1"_s}},
        {{u"ScreenAddress"_s, kNull}, {u"ScreenGroup"_s, kNull}, {u"ScreenName"_s, kNull}});
}

void TestMemberRules::searchAndPlayersNeedAnOpenLookup_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("search") << u"cdsSearch"_s;
    QTest::newRow("players") << u"cdsNuvoPlayers"_s;
}

void TestMemberRules::searchAndPlayersNeedAnOpenLookup()
{
    QFETCH(QString, table);
    RulesFixture f;
    f.module.cdsLookup1->Close();
    ClientTable &t = *f.module.table(table);
    t.CreateDataSet();
    // Appending to search results or players must throw while the lookup is closed.
    QVERIFY_THROWS_EXCEPTION(Error, RulesFixture::append(t, {{u"MemberID"_s, u"S1"_s}}));
}

QTEST_GUILESS_MAIN(TestMemberRules)
#include "tst_MemberRules.moc"
