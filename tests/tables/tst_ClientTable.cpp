/*
 * Exercises ClientTable, an in-memory table built from field definitions and optional field
 * objects. The tests cover indexes, prefix and key searches, filters, master-detail links through
 * DataLink, calculated fields, BeforePost checks, and XML datapackets loaded and saved. The
 * helpers build a four-column members table, append one posted record, read a column by walking
 * First to Eof, and turn a thrown TableError into its kind. Definitions and index definitions are
 * added before CreateDataSet or Open, and records only go into an active table.
 */
#include "tables/ClientTable.h"
#include "tables/DataLink.h"
#include "tables/TableError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A members-like table: MemberID, Name, Group, Address.
std::unique_ptr<ClientTable> membersTable()
{
    auto table = std::make_unique<ClientTable>(u"cdsMembers"_s);
    table->addFieldDef(u"MemberID"_s, FieldType::Text, 20);
    table->addFieldDef(u"Name"_s, FieldType::Text, 100);
    table->addFieldDef(u"Group"_s, FieldType::Int32);
    table->addFieldDef(u"Address"_s, FieldType::Int32);
    return table;
}

// Append, the four setters and Post leave the table in Browse on the new record.
void appendMember(ClientTable &table, const QString &id, const QString &name, int group, int address)
{
    table.Append();
    table.FieldByName(u"MemberID"_s)->setAsString(id);
    table.FieldByName(u"Name"_s)->setAsString(name);
    table.FieldByName(u"Group"_s)->setAsInteger(group);
    table.FieldByName(u"Address"_s)->setAsInteger(address);
    table.Post();
}

// The walk moves the cursor and leaves it at Eof. It follows the current index, the filter and any
// master link, so it shows exactly the records a user of the table would see.
QStringList column(ClientTable &table, const QString &field)
{
    QStringList values;
    for (table.First(); !table.Eof(); table.Next())
        values.append(table.FieldByName(field)->AsString());
    return values;
}

// FormatError is returned when the action throws nothing, so any test expecting another kind
// fails. Exceptions that are not TableError pass through.
TableError::Kind failure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const TableError &e) {
        return e.kind();
    }
    return TableError::Kind::FormatError;
}

} // namespace

class TestClientTable : public QObject
{
    Q_OBJECT
private slots:
    void indexOrder_data();
    void indexOrder();
    void prefixSearch_data();
    void prefixSearch();
    void filter_data();
    void filter();
    void detailFollowsMasterRecord();
    void detailLinkedOnOtherFieldNames();
    void calculatedFieldsStartEmptyAndAreNotStored();
    void calculationAfterFieldChangeCanBeSwitchedOff();
    void beforePostErrorKeepsEditState_data();
    void beforePostErrorKeepsEditState();
    void uniqueIndexRefusesDuplicateKey();
    void fieldObjectsBindWithoutRegardToCase();
    void tableWithObjectsOnlyTakesItsStructureFromThem();
    void textIsCutToTheNarrowerWidth();
    void nullIsAValueOfItsOwn();
    void cancelAndDelete();
    void autoIncrementNumbersNewRecords();
    void closedTableRefusesWork();
    void findKeyAndFindNearest();
    void badFilterIsRefused_data();
    void badFilterIsRefused();
    void loadWithDuplicateUniqueKeyFails();

private:
    // Files written by the tests go in this folder, which is removed together with the test
    // object.
    QTemporaryDir m_dir;
};

void TestClientTable::indexOrder_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("expectedIds");

    // Members: a1 "beta" 1/5, A2 "Alpha" 0/100, b3 "alpha" 1/2, c4 "Gamma" 0/7
    QTest::newRow("group, address") << u"Group;Address"_s << int(IndexDef::NoOption)
                                    << QStringList{u"c4"_s, u"A2"_s, u"b3"_s, u"a1"_s};
    QTest::newRow("group, address descending")
        << u"Group;Address"_s << int(IndexDef::Descending) << QStringList{u"a1"_s, u"b3"_s, u"A2"_s, u"c4"_s};
    // A case-sensitive order puts capitals first: "Alpha" and "Gamma" come before "alpha" and
    // "beta".
    QTest::newRow("name with regard to case")
        << u"Name"_s << int(IndexDef::NoOption) << QStringList{u"A2"_s, u"c4"_s, u"b3"_s, u"a1"_s};
    // Without case, "Alpha" and "alpha" are equal keys, and A2 comes first because it was appended
    // before b3.
    QTest::newRow("name without regard to case")
        << u"Name"_s << int(IndexDef::CaseInsensitive) << QStringList{u"A2"_s, u"b3"_s, u"a1"_s, u"c4"_s};
    QTest::newRow("name descending without regard to case")
        << u"Name"_s << int(IndexDef::CaseInsensitive | IndexDef::Descending)
        << QStringList{u"c4"_s, u"a1"_s, u"A2"_s, u"b3"_s}; // equal keys keep the order they were added in
    // "A2" sorts before "a1" because 'A' comes before 'a'.
    QTest::newRow("member id") << u"MemberID"_s << int(IndexDef::NoOption)
                               << QStringList{u"A2"_s, u"a1"_s, u"b3"_s, u"c4"_s};
}

void TestClientTable::indexOrder()
{
    QFETCH(QString, fields);
    QFETCH(int, options);
    QFETCH(QStringList, expectedIds);

    auto table = membersTable();
    table->addIndexDef(u"TheIndex"_s, fields, options);
    table->CreateDataSet();
    appendMember(*table, u"a1"_s, u"beta"_s, 1, 5);
    appendMember(*table, u"A2"_s, u"Alpha"_s, 0, 100);
    appendMember(*table, u"b3"_s, u"alpha"_s, 1, 2);
    appendMember(*table, u"c4"_s, u"Gamma"_s, 0, 7);
    // With no index name set, records come back in the order they were appended.
    QCOMPARE(column(*table, u"MemberID"_s), (QStringList{u"a1"_s, u"A2"_s, u"b3"_s, u"c4"_s}));

    // The index name is looked up without regard to case, so "theindex" finds "TheIndex".
    table->setIndexName(u"theindex"_s);
    QCOMPARE(column(*table, u"MemberID"_s), expectedIds);
    // Backwards gives the same order reversed.
    QStringList backwards;
    // Last then Prior until Bof walks the index backwards. Prepending each value rebuilds the
    // forward order for comparison.
    for (table->Last(); !table->Bof(); table->Prior())
        backwards.prepend(table->FieldByName(u"MemberID"_s)->AsString());
    QCOMPARE(backwards, expectedIds);
    QCOMPARE(failure([&] { table->setIndexName(u"NoSuchIndex"_s); }), TableError::Kind::IndexNotFound);
}

void TestClientTable::prefixSearch_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("found");

    const int cs = IndexDef::NoOption;
    const int ci = IndexDef::CaseInsensitive;
    // FindPrefix goes to the first record in index order whose key begins with the prefix. "ABC"
    // sorts before "ABCD", so the exact id wins.
    QTest::newRow("whole id found although longer ids begin with it") << cs << u"ABC"_s << u"ABC"_s;
    // The ascending order is ABC, ABCD, ABD, so "AB" lands on ABC.
    QTest::newRow("beginning finds the first such id") << cs << u"AB"_s << u"ABC"_s;
    QTest::newRow("exact other id") << cs << u"ABD"_s << u"ABD"_s;
    // The miss rows expect false and an unchanged record, which the test checks against X.
    QTest::newRow("miss") << cs << u"ABX"_s << QString();
    QTest::newRow("miss before everything") << cs << u"0"_s << QString();
    QTest::newRow("miss after everything") << cs << u"zz"_s << QString();
    QTest::newRow("case matters") << cs << u"ab"_s << u"abe"_s;
    QTest::newRow("case does not matter") << ci << u"ab"_s << u"ABC"_s;
    // Descending order puts ABD before ABCD and ABC, so "AB" lands on ABD.
    QTest::newRow("descending finds the first in its order")
        << int(IndexDef::Descending) << u"AB"_s << u"ABD"_s;
    QTest::newRow("descending miss") << int(IndexDef::Descending) << u"AA"_s << QString();
}

void TestClientTable::prefixSearch()
{
    QFETCH(int, options);
    QFETCH(QString, prefix);
    QFETCH(QString, found);

    auto table = membersTable();
    table->addIndexDef(u"ByID"_s, u"MemberID"_s, options);
    table->setIndexName(u"ByID"_s);
    table->CreateDataSet();
    for (const QString &id : {u"ABD"_s, u"ABC"_s, u"ABCD"_s, u"abe"_s, u"B1"_s, u"X"_s})
        appendMember(*table, id, id, 0, 0);
    // The record with a null MemberID is indexed as well, and every search passes over it without
    // matching.
    table->Append();
    table->Post(); // a record without an id
    // The cursor is put on X first so that a miss can be seen to leave it there.
    table->FindPrefix(u"X"_s);

    QCOMPARE(table->FindPrefix(prefix), !found.isEmpty());
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), found.isEmpty() ? u"X"_s : found);
}

void TestClientTable::filter_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QStringList>("expectedIds");

    // A quoted value is compared with the integer columns, and "'219'and" parses without a space
    // before "and".
    QTest::newRow("address and group as quoted texts")
        << u"Address='219'and Group='3'"_s << false << QStringList{u"3000219Rovu"_s};
    QTest::newRow("no such member") << u"Address='218'and Group='3'"_s << false << QStringList{};
    QTest::newRow("text with regard to case") << u"Name='dim'"_s << false << QStringList{u"x1"_s};
    QTest::newRow("text without regard to case")
        << u"Name='dim'"_s << true << QStringList{u"3000219Rovu"_s, u"x1"_s};
    // A trailing star matches every value that begins with the text before it.
    QTest::newRow("prefix with star") << u"MemberID='3000*'"_s << false << QStringList{u"3000219Rovu"_s};
    // Square brackets may enclose a field name. not (Group = 3) keeps x1 (group 4), and Address >=
    // 250 keeps y2 (254).
    QTest::newRow("or, not and parentheses")
        << u"not (Group = 3) or [Address] >= 250"_s << false << QStringList{u"x1"_s, u"y2"_s};
    QTest::newRow("is null") << u"Name IS NULL"_s << false << QStringList{u"y2"_s};
    // A doubled quote stands for one quote in the text. y2, whose Name is null, is not in the
    // result of this <> comparison.
    QTest::newRow("quote inside a text")
        << u"Name <> 'it''s'"_s << false << QStringList{u"3000219Rovu"_s, u"x1"_s};
}

void TestClientTable::filter()
{
    QFETCH(QString, expression);
    QFETCH(bool, caseInsensitive);
    QFETCH(QStringList, expectedIds);

    auto table = membersTable();
    table->CreateDataSet();
    appendMember(*table, u"3000219Rovu"_s, u"Dim"_s, 3, 219);
    appendMember(*table, u"x1"_s, u"dim"_s, 4, 219);
    appendMember(*table, u"y2"_s, QString(), 3, 254);
    table->FieldByName(u"Name"_s)->IsNull();
    // y2 was appended with an empty string, which is not null, so Edit and Clear on the current
    // record make its Name null for the IS NULL row.
    table->Edit();
    table->FieldByName(u"Name"_s)->Clear();
    table->Post();

    table->setFilterOptions(caseInsensitive ? ClientTable::FilterCaseInsensitive
                                            : ClientTable::NoFilterOption);
    table->setFilter(expression);
    // setFilter only records the expression; the records are not narrowed until setFiltered(true),
    // and setFiltered(false) brings all three back.
    QCOMPARE(table->RecordCount(), 3);
    table->setFiltered(true);
    QCOMPARE(table->RecordCount(), int(expectedIds.size()));
    QCOMPARE(column(*table, u"MemberID"_s), expectedIds);
    table->setFiltered(false);
    QCOMPARE(table->RecordCount(), 3);
}

void TestClientTable::detailFollowsMasterRecord()
{
    auto members = membersTable();
    members->addIndexDef(u"cdsMembersIndexGA"_s, u"Group;Address"_s);
    members->setIndexName(u"cdsMembersIndexGA"_s);
    DataLink dsMembers(members.get());

    ClientTable zoq(u"cdsZOQ"_s);
    zoq.addFieldDef(u"MemberID"_s, FieldType::Text, 20);
    zoq.addFieldDef(u"ActionNr"_s, FieldType::Int32);
    zoq.addIndexDef(u"cdsZOQIndex1"_s, u"MemberID;ActionNr"_s);
    zoq.setIndexName(u"cdsZOQIndex1"_s);
    // The detail shows only the records whose MemberID equals the MemberID of the master's current
    // record.
    zoq.setMasterSource(&dsMembers);
    zoq.setMasterFields(u"MemberID"_s);
    members->CreateDataSet();
    zoq.CreateDataSet();

    appendMember(*members, u"1203"_s, u"Input"_s, 1, 203);
    for (const int nr : {3, 1, 2}) {
        zoq.Append();
        // Append on the detail fills the link field from the master's current record before
        // anything is set.
        QCOMPARE(zoq.FieldByName(u"MemberID"_s)->AsString(), u"1203"_s);
        zoq.FieldByName(u"ActionNr"_s)->setAsInteger(nr);
        zoq.Post();
    }
    appendMember(*members, u"0001"_s, u"Other"_s, 0, 1);
    // Appending 0001 made it the master's current record, so none of the three 1203 actions is
    // visible.
    QCOMPARE(zoq.RecordCount(), 0);
    zoq.Append();
    zoq.FieldByName(u"ActionNr"_s)->setAsInteger(9);
    zoq.Post();

    // FindKey on the Group;Address index moves the master to 1203. The detail follows and shows 1,
    // 2, 3 in its own index order, though they were added as 3, 1, 2.
    members->FindKey({1, 203});
    QCOMPARE(column(zoq, u"ActionNr"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(zoq.RecordCount(), 3);
    // Under the Group;Address index, 0001 (group 0) comes before 1203 (group 1).
    members->First();
    QCOMPARE(members->FieldByName(u"MemberID"_s)->AsString(), u"0001"_s);
    QCOMPARE(column(zoq, u"ActionNr"_s), QStringList{u"9"_s});

    // With the master closed the detail shows every record.
    members->Close();
    QCOMPARE(zoq.RecordCount(), 4);
}

void TestClientTable::detailLinkedOnOtherFieldNames()
{
    ClientTable but(u"cdsMTBut"_s);
    but.addFieldDef(u"Name"_s, FieldType::Text, 20);
    but.CreateDataSet();
    DataLink dsMTBut(&but);

    ClientTable act(u"cdsMTAct"_s);
    act.addFieldDef(u"Button"_s, FieldType::Text, 20);
    act.addFieldDef(u"Register"_s, FieldType::Int32);
    act.addIndexDef(u"cdsMTActIndex1"_s, u"Button;Register"_s);
    act.setIndexName(u"cdsMTActIndex1"_s);
    act.CreateDataSet();
    for (const auto &[button, reg] : {std::pair(u"B1"_s, 2), std::pair(u"B2"_s, 1), std::pair(u"B1"_s, 1)}) {
        act.Append();
        act.FieldByName(u"Button"_s)->setAsString(button);
        act.FieldByName(u"Register"_s)->setAsInteger(reg);
        act.Post();
    }
    // The link is set after the detail already holds records. Those records are narrowed by the
    // master, and the detail's Button values are compared with the master's Name although the two
    // names differ.
    act.setMasterSource(&dsMTBut);
    act.setMasterFields(u"Name"_s);
    for (const QString &name : {u"B1"_s, u"B2"_s}) {
        but.Append();
        but.FieldByName(u"Name"_s)->setAsString(name);
        but.Post();
    }
    but.First();
    // B1 has two actions, shown by Register in index order 1, 2.
    QCOMPARE(column(act, u"Register"_s), (QStringList{u"1"_s, u"2"_s}));
    but.Next();
    QCOMPARE(column(act, u"Button"_s), QStringList{u"B2"_s});
}

void TestClientTable::calculatedFieldsStartEmptyAndAreNotStored()
{
    ClientTable table(u"cdsHAQ"_s);
    table.addFieldDef(u"ActionID"_s, FieldType::Text, 20);
    table.addFieldDef(u"Aad"_s, FieldType::Int32);
    // Only ActionID gets a stored field object. Aad also has a stored definition, yet its object
    // is the calculated one, so the Aad column is never written from it.
    table.addField(u"ActionID"_s, FieldType::Text, 20);
    Field *aad = table.addCalculatedField(u"Aad"_s, FieldType::Int32);
    Field *aname = table.addCalculatedField(u"AName"_s, FieldType::Text, 40);
    QStringList seenAtStart;
    // The callback runs in CalcFields state each time a record is fetched. The calculated fields
    // are emptied before every call, which seenAtStart checks.
    table.setOnCalcFields([&](ClientTable &t) {
        QCOMPARE(t.State(), ClientTable::DataSetState::CalcFields);
        seenAtStart.append(aad->IsNull() && aname->IsNull() ? u"empty"_s : u"filled"_s);
        const QString id = t.FieldByName(u"ActionID"_s)->AsString();
        if (id.startsWith(u'M'))
            aname->setAsString(u"Member "_s + id);
        aad->setAsInteger(int(id.size()));
    });
    table.CreateDataSet();
    for (const QString &id : {u"M12"_s, u"DATAW"_s}) {
        table.Append();
        table.FieldByName(u"ActionID"_s)->setAsString(id);
        table.Post();
    }
    table.First();
    QCOMPARE(aname->AsString(), u"Member M12"_s);
    table.Next();
    QVERIFY(aname->IsNull()); // the rule left it alone, so the previous record's value is gone
    QCOMPARE(aad->AsInteger(), 5);
    QVERIFY(!seenAtStart.isEmpty());
    QVERIFY(!seenAtStart.contains(u"filled"_s));
    // Outside the callback, a calculated field cannot be set while the table is in Browse.
    QCOMPARE(failure([&] { aad->setAsInteger(1); }), TableError::Kind::NotEditing);

    const QString path = m_dir.filePath(u"haq.xml"_s);
    table.SaveToFile(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The Aad definition is still saved in the field list, but its null values are left out of the
    // rows, and calculated values never appear.
    QVERIFY(bytes.contains("<FIELD attrname=\"Aad\" fieldtype=\"i4\"/>"));
    QVERIFY(bytes.contains("<ROW ActionID=\"M12\"/><ROW ActionID=\"DATAW\"/>"));
}

void TestClientTable::calculationAfterFieldChangeCanBeSwitchedOff()
{
    for (const bool autoCalc : {true, false}) {
        ClientTable table(u"cdsKWM"_s);
        table.addField(u"ActionNr"_s, FieldType::Int32);
        Field *twice = table.addCalculatedField(u"AActionNr"_s, FieldType::Int32);
        table.setOnCalcFields(
            [&](ClientTable &t) { twice->setAsInteger(2 * t.FieldByName(u"ActionNr"_s)->AsInteger()); });
        // With autoCalc on, setting a stored field during Insert reruns the callback at once and
        // gives 8. With it off, the calculated value stays 0 until the record is fetched again
        // after Post.
        table.setAutoCalcFields(autoCalc);
        table.CreateDataSet();
        table.Append();
        table.FieldByName(u"ActionNr"_s)->setAsInteger(4);
        QCOMPARE(twice->AsInteger(), autoCalc ? 8 : 0);
        table.Post();
        QCOMPARE(twice->AsInteger(), 8); // fetched after the post
    }
}

void TestClientTable::beforePostErrorKeepsEditState_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("insert") << true;
    QTest::newRow("edit") << false;
}

void TestClientTable::beforePostErrorKeepsEditState()
{
    QFETCH(bool, inserting);
    auto table = membersTable();
    // Post lets the exception from BeforePost pass through unchanged. The table stays in Insert or
    // Edit with the entered values, so the caller can correct them and post again.
    table->setBeforePost([](ClientTable &t) {
        if (t.FieldByName(u"Group"_s)->AsInteger() > 15)
            throw std::runtime_error("Group out of range");
    });
    table->CreateDataSet();
    appendMember(*table, u"1"_s, u"a"_s, 1, 1);
    if (inserting)
        table->Append();
    else
        table->Edit();
    table->FieldByName(u"Group"_s)->setAsInteger(16);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, table->Post());
    QCOMPARE(table->State(), inserting ? ClientTable::DataSetState::Insert : ClientTable::DataSetState::Edit);
    QCOMPARE(table->FieldByName(u"Group"_s)->AsInteger(), 16);
    table->FieldByName(u"Group"_s)->setAsInteger(15);
    table->Post();
    QCOMPARE(table->State(), ClientTable::DataSetState::Browse);
    // Insert adds a second record, while Edit changes the only one.
    QCOMPARE(table->RecordCount(), inserting ? 2 : 1);
}

void TestClientTable::uniqueIndexRefusesDuplicateKey()
{
    ClientTable table(u"cdsOldLogic"_s);
    table.addFieldDef(u"MemberID"_s, FieldType::Text, 20);
    table.addFieldDef(u"ActionNr"_s, FieldType::Int32);
    table.addIndexDef(u"cdsOldLogicIndexAction"_s, u"MemberID;ActionNr"_s,
                      IndexDef::Primary | IndexDef::Unique);
    table.setIndexName(u"cdsOldLogicIndexAction"_s);
    table.CreateDataSet();
    const auto add = [&](int nr) {
        table.Append();
        table.FieldByName(u"MemberID"_s)->setAsString(u"M"_s);
        table.FieldByName(u"ActionNr"_s)->setAsInteger(nr);
        table.Post();
    };
    add(1);
    add(2);
    // The key M/1 already exists, so the third Post throws KeyViolation and leaves the table in
    // Insert until Cancel discards the record.
    QCOMPARE(failure([&] { add(1); }), TableError::Kind::KeyViolation);
    QCOMPARE(table.State(), ClientTable::DataSetState::Insert);
    table.Cancel();
    QCOMPARE(table.RecordCount(), 2);

    // Editing a record into another's key is refused too; keeping its own key is not a violation.
    table.First();
    table.Edit();
    table.FieldByName(u"ActionNr"_s)->setAsInteger(2);
    // Changing record M/1 to M/2 collides with the other record. Setting it back to 1 posts,
    // because a record's own key is no conflict.
    QCOMPARE(failure([&] { table.Post(); }), TableError::Kind::KeyViolation);
    QCOMPARE(table.State(), ClientTable::DataSetState::Edit);
    table.FieldByName(u"ActionNr"_s)->setAsInteger(1);
    table.Post();
    QCOMPARE(column(table, u"ActionNr"_s), (QStringList{u"1"_s, u"2"_s}));
}

void TestClientTable::fieldObjectsBindWithoutRegardToCase()
{
    ClientTable table(u"cdsBOS"_s);
    table.addFieldDef(u"BOsModuleID"_s, FieldType::Text, 20);
    table.addFieldDef(u"ActionNr"_s, FieldType::Int32);
    table.addFieldDef(u"Flank"_s, FieldType::Int32);
    // Field objects are matched to definitions without regard to case. Flank has a definition but
    // no object, so it stays a stored column (three in all) without a Field (two in all).
    Field *id = table.addField(u"BOSModuleID"_s, FieldType::Text, 20);
    Field *nr = table.addField(u"ActionNR"_s, FieldType::Int32);
    table.CreateDataSet();
    QCOMPARE(table.Fields().size(), 2);
    QVERIFY(!table.FindField(u"Flank"_s));
    QCOMPARE(table.storedColumns().size(), 3);
    table.Append();
    id->setAsString(u"105"_s);
    nr->setAsInteger(5);
    table.Post();
    QCOMPARE(table.FieldByName(u"actionnr"_s), nr);
    QCOMPARE(failure([&] { table.FieldByName(u"Flank"_s); }), TableError::Kind::FieldNotFound);

    // A stored column without an object is carried through a file unseen.
    const QString path = m_dir.filePath(u"bos.xml"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"BOsModuleID\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"ActionNr\" "
        "fieldtype=\"i4\"/><FIELD attrname=\"Flank\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW BOsModuleID=\"7\" ActionNr=\"1\" Flank=\"3\"/></ROWDATA></DATAPACKET>");
    file.close();
    // Loading binds the file's columns to the existing objects. Flank's value 3 is kept and
    // written back unchanged on save.
    table.LoadFromFile(path);
    QCOMPARE(nr->AsInteger(), 1);
    table.Edit();
    nr->setAsInteger(2);
    table.Post();
    table.SaveToFile(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("<ROW BOsModuleID=\"7\" ActionNr=\"2\" Flank=\"3\"/>"));
}

void TestClientTable::tableWithObjectsOnlyTakesItsStructureFromThem()
{
    ClientTable lookup(u"cdsMTLookup1"_s);
    lookup.addField(u"MemberID"_s, FieldType::Text);
    lookup.addField(u"Group"_s, FieldType::Int32);
    lookup.addCalculatedField(u"Shown"_s, FieldType::Text);
    lookup.CreateDataSet();
    QCOMPARE(lookup.storedColumns().size(), 2);
    QCOMPARE(lookup.storedColumns()[0].size, 20);

    ClientTable status(u"cdsMTStatus"_s);
    // A table with no definitions and no objects opens empty. Loading a file then takes all five
    // columns, with their types, from the file.
    status.CreateDataSet();
    QCOMPARE(status.Fields().size(), 0);
    status.LoadFromFile(QStringLiteral(NX_TEST_DATA_DIR "/datapackets/emb-demos_items.xml"));
    QCOMPARE(status.Fields().size(), 5);
    QCOMPARE(status.Fields()[3]->FieldName(), u"Qty"_s);
    QCOMPARE(status.Fields()[3]->DataType(), FieldType::Int32);
}

void TestClientTable::textIsCutToTheNarrowerWidth()
{
    ClientTable settings(u"cdsMTSettings"_s);
    settings.addFieldDef(u"ProjectName"_s, FieldType::Text, 200);
    settings.addFieldDef(u"DataName"_s, FieldType::Text, 40);
    // The stored width is the smaller of definition and object: 200 and 20 give 20, 40 and 50 give
    // 40. The 30 p's therefore come back as 20.
    Field *project = settings.addField(u"ProjectName"_s, FieldType::Text, 20);
    Field *data = settings.addField(u"DataName"_s, FieldType::Text, 50);
    settings.CreateDataSet();
    settings.Append();
    project->setAsString(QString(30, u'p'));
    data->setAsString(QString(45, u'd'));
    settings.Post();
    QCOMPARE(project->AsString(), QString(20, u'p'));
    QCOMPARE(data->AsString(), QString(40, u'd'));
}

void TestClientTable::nullIsAValueOfItsOwn()
{
    auto table = membersTable();
    table->CreateDataSet();
    table->Append();
    Field *name = table->FieldByName(u"Name"_s);
    Field *group = table->FieldByName(u"Group"_s);
    QVERIFY(name->IsNull());
    QVERIFY(group->IsNull());
    // A null integer reads as 0 and a null text reads as an empty string, yet IsNull still tells
    // them apart.
    QCOMPARE(group->AsInteger(), 0);
    QCOMPARE(name->AsString(), QString());
    name->setAsString(QString());
    QVERIFY(!name->IsNull());
    group->setValue(QVariant());
    QVERIFY(group->IsNull());
    // Text assigned to an integer field is converted, so "12" gives 12 while "twelve" throws
    // TypeMismatch.
    group->setAsString(u"12"_s);
    QCOMPARE(group->Value(), QVariant(12));
    QCOMPARE(failure([&] { group->setAsString(u"twelve"_s); }), TableError::Kind::TypeMismatch);
    table->Post();
    table->First();
    QVERIFY(!name->IsNull());
    // Address was never set, so it is still null after Post.
    QVERIFY(table->FieldByName(u"Address"_s)->IsNull());
}

void TestClientTable::cancelAndDelete()
{
    auto table = membersTable();
    table->CreateDataSet();
    appendMember(*table, u"1"_s, u"one"_s, 0, 1);
    appendMember(*table, u"2"_s, u"two"_s, 0, 2);
    appendMember(*table, u"3"_s, u"three"_s, 0, 3);
    table->Append();
    table->FieldByName(u"MemberID"_s)->setAsString(u"4"_s);
    // Cancelling an insert discards the new record and returns to the record that was current
    // before, "3".
    table->Cancel();
    QCOMPARE(table->RecordCount(), 3);
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"3"_s);
    table->Edit();
    table->FieldByName(u"Name"_s)->setAsString(u"drie"_s);
    table->Cancel();
    QCOMPARE(table->FieldByName(u"Name"_s)->AsString(), u"three"_s);

    table->First();
    table->Next();
    // Deleting "2" moves the cursor to the next record, "3". Deleting "3", then the last record,
    // moves it back to "1".
    table->Delete();
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"3"_s);
    table->Delete();
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"1"_s);
    table->Delete();
    // An empty table is at Eof and Bof at once, and a further Delete has no current record to
    // remove.
    QVERIFY(table->IsEmpty());
    QVERIFY(table->Eof() && table->Bof());
    QCOMPARE(failure([&] { table->Delete(); }), TableError::Kind::NoCurrentRecord);
}

void TestClientTable::autoIncrementNumbersNewRecords()
{
    ClientTable monitor(u"cdsBusMonitor"_s);
    monitor.addFieldDef(u"Nr"_s, FieldType::Int32);
    monitor.addFieldDef(u"AName"_s, FieldType::Text, 50);
    // Auto-increment numbers the records 1, 2, 3 in append order, and the descending index lists
    // them 3, 2, 1.
    monitor.addField(u"Nr"_s, FieldType::Int32)->setAutoIncrement(true);
    monitor.addField(u"AName"_s, FieldType::Text, 20);
    monitor.addIndexDef(u"cdsBusMonitorIndex-ID"_s, u"Nr"_s,
                        IndexDef::Descending | IndexDef::CaseInsensitive);
    monitor.setIndexName(u"cdsBusMonitorIndex-ID"_s);
    monitor.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        monitor.Append();
        monitor.FieldByName(u"AName"_s)->setAsString(u"t"_s);
        monitor.Post();
    }
    QCOMPARE(column(monitor, u"Nr"_s), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
}

void TestClientTable::closedTableRefusesWork()
{
    auto table = membersTable();
    table->addIndexDef(u"ByID"_s, u"MemberID"_s);
    table->setIndexName(u"ByID"_s);
    // Before Open or CreateDataSet the table is inactive, and both searching and appending throw
    // Closed.
    QVERIFY(!table->Active());
    QCOMPARE(failure([&] { table->FindPrefix(u"1"_s); }), TableError::Kind::Closed);
    QCOMPARE(failure([&] { table->Append(); }), TableError::Kind::Closed);
    table->Open();
    appendMember(*table, u"1"_s, u"a"_s, 0, 1);
    table->Close();
    // Without field objects a closed table has no fields at all; with them, they refuse to be read.
    QCOMPARE(failure([&] { table->FieldByName(u"Name"_s); }), TableError::Kind::FieldNotFound);
    ClientTable withObjects(u"cdsIncoming"_s);
    Field *name = withObjects.addField(u"Name"_s, FieldType::Text, 100);
    // A field object of a table that was never opened throws Closed on read.
    QCOMPARE(failure([&] { name->AsString(); }), TableError::Kind::Closed);
    table->Open();
    // Close keeps the records, so reopening finds the one appended before.
    QCOMPARE(table->RecordCount(), 1);
    QCOMPARE(failure([&] { table->addFieldDef(u"X"_s, FieldType::Int32); }), TableError::Kind::Closed);
}

void TestClientTable::findKeyAndFindNearest()
{
    auto table = membersTable();
    table->addIndexDef(u"GA"_s, u"Group;Address"_s);
    table->setIndexName(u"GA"_s);
    table->CreateDataSet();
    appendMember(*table, u"a"_s, u"a"_s, 1, 10);
    appendMember(*table, u"b"_s, u"b"_s, 1, 20);
    appendMember(*table, u"c"_s, u"c"_s, 2, 5);
    // FindKey takes values for the leading index fields in order and succeeds only on an exact
    // match.
    QVERIFY(table->FindKey({1, 20}));
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"b"_s);
    // A miss returns false and leaves the cursor on the record where it was.
    QVERIFY(!table->FindKey({1, 15}));
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"b"_s);
    // A shorter key matches on its fields alone, so {2} finds c, the first record of group 2.
    QVERIFY(table->FindKey({2}));
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"c"_s);
    // FindNearest goes to the first record whose key is not below the given values: {1, 15} lands
    // on b at {1, 20}. When every key is below, as with {9}, it lands on the last record.
    table->FindNearest({1, 15});
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"b"_s);
    table->FindNearest({9});
    QCOMPARE(table->FieldByName(u"MemberID"_s)->AsString(), u"c"_s);
}

void TestClientTable::badFilterIsRefused_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("kind");
    QTest::newRow("unknown field") << u"Nothing='1'"_s << int(TableError::Kind::FieldNotFound);
    QTest::newRow("unterminated text") << u"Name='abc"_s << int(TableError::Kind::BadFilter);
    QTest::newRow("missing value") << u"Group ="_s << int(TableError::Kind::BadFilter);
    QTest::newRow("text for a number") << u"Group='three'"_s << int(TableError::Kind::TypeMismatch);
    QTest::newRow("unbalanced") << u"(Group=1"_s << int(TableError::Kind::BadFilter);
}

void TestClientTable::badFilterIsRefused()
{
    QFETCH(QString, expression);
    QFETCH(int, kind);
    auto table = membersTable();
    table->CreateDataSet();
    table->setFilter(u"Group=1"_s);
    // The expression is checked by setFilter itself. A refused one throws its kind and leaves the
    // earlier filter text in place.
    QCOMPARE(int(failure([&] { table->setFilter(expression); })), kind);
    QCOMPARE(table->Filter(), u"Group=1"_s);
}

void TestClientTable::loadWithDuplicateUniqueKeyFails()
{
    ClientTable items(u"cdsItems"_s);
    // The unique index is defined before loading. The file's repeated OrderNo values make the load
    // throw KeyViolation and leave the table inactive.
    items.addIndexDef(u"ByOrder"_s, u"OrderNo"_s, IndexDef::Unique);
    QCOMPARE(failure([&] {
                 items.LoadFromFile(QStringLiteral(NX_TEST_DATA_DIR "/datapackets/emb-demos_items.xml"));
             }),
             TableError::Kind::KeyViolation);
    QVERIFY(!items.Active());
}

QTEST_GUILESS_MAIN(TestClientTable)
#include "tst_ClientTable.moc"
