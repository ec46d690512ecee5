/*
 * Exercises the layout notation parser. storedFields, fieldObjects and indexes each take one
 * comma-separated string and return one definition per item, and a range such as Param1..3 expands
 * into numbered fields. Of the two field parsers, only fieldObjects accepts modifiers like calc,
 * autoinc and display(n). Malformed input must raise LayoutNotationError, and its message has to
 * contain the whole text that was given.
 */
#include "project/layouts/LayoutNotation.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLayoutNotation : public QObject
{
    Q_OBJECT
private slots:
    void readsStoredFields();
    void readsFieldObjects();
    void readsIndexes();
    void refusesMalformedItems_data();
    void refusesMalformedItems();
};

void TestLayoutNotation::readsStoredFields()
{
    // Eight items give ten fields because Param1..3 expands to Param1, Param2 and Param3. The
    // uneven spacing around the commas after int16 and int32 must still parse.
    const QList<FieldDef> fields =
        LayoutNotation::storedFields(u"MemberID text(20), Group int16,Address int32 , Param1..3 Boolean, "
                                     u"ZoqMemo memo, Date date, ts time, "
                                     "Note text"_s);
    QStringList names;
    for (const FieldDef &f : fields)
        names.append(f.name);
    QCOMPARE(names, (QStringList{u"MemberID"_s, u"Group"_s, u"Address"_s, u"Param1"_s, u"Param2"_s,
                                 u"Param3"_s, u"ZoqMemo"_s, u"Date"_s, u"ts"_s, u"Note"_s}));
    QCOMPARE(fields[0].type, FieldType::Text);
    QCOMPARE(fields[0].size, 20);
    QCOMPARE(fields[1].type, FieldType::Int16);
    QCOMPARE(fields[2].type, FieldType::Int32);
    QCOMPARE(fields[5].type, FieldType::Boolean);
    QCOMPARE(fields[6].type, FieldType::Memo);
    QCOMPARE(fields[7].type, FieldType::Date);
    QCOMPARE(fields[8].type, FieldType::Time);
    // Note has no width in its text, so the expected size of 20 is the default for text.
    QCOMPARE(fields[9].size, 20);
}

void TestLayoutNotation::readsFieldObjects()
{
    // Four items give five fields because StartIt1..2 expands, and each expanded field keeps the
    // item's type and size.
    const QList<FieldObjectDef> fields = LayoutNotation::fieldObjects(
        u"AName text(100) calc display(40), Nr int32 autoinc, StartIt1..2 text(100), Aad int32 calc"_s);
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields[0].name, u"AName"_s);
    QCOMPARE(fields[0].size, 100);
    QVERIFY(fields[0].calculated);
    QCOMPARE(fields[0].displayWidth, 40);
    QVERIFY(fields[1].autoIncrement);
    QVERIFY(!fields[1].calculated);
    // Without display(n) the display width stays 0.
    QCOMPARE(fields[1].displayWidth, 0);
    QCOMPARE(fields[3].name, u"StartIt2"_s);
    QCOMPARE(fields[3].size, 100);
    QVERIFY(fields[4].calculated);
    QCOMPARE(fields[4].type, FieldType::Int32);
}

void TestLayoutNotation::readsIndexes()
{
    // An index item is a name, then its fields joined by semicolons, then optional words such as
    // desc, nocase, primary and unique. A hyphen in the name is kept.
    const QList<IndexDef> defs = LayoutNotation::indexes(
        u"cdsBusMonitorIndex-ID Nr desc nocase, cdsOldLogicIndexAction MemberID;ActionNr primary unique, "
        "cdsMembersIndexGA Group;Address"_s);
    QCOMPARE(defs.size(), 3);
    QCOMPARE(defs[0].name, u"cdsBusMonitorIndex-ID"_s);
    QCOMPARE(defs[0].options, IndexDef::Descending | IndexDef::CaseInsensitive);
    QCOMPARE(defs[1].fields, (QStringList{u"MemberID"_s, u"ActionNr"_s}));
    QCOMPARE(defs[1].options, IndexDef::Primary | IndexDef::Unique);
    QCOMPARE(defs[2].options, int(IndexDef::NoOption));
}

void TestLayoutNotation::refusesMalformedItems_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    enum
    {
        Stored,
        Objects,
        Indexes
    };
    QTest::newRow("unknown type") << int(Stored) << u"Name varchar(20)"_s;
    QTest::newRow("width zero") << int(Stored) << u"Name text(0)"_s;
    QTest::newRow("width not a number") << int(Stored) << u"Name text(x)"_s;
    QTest::newRow("missing type") << int(Stored) << u"Name"_s;
    QTest::newRow("modifier on a stored field") << int(Stored) << u"Aad int32 calc"_s;
    QTest::newRow("backward range") << int(Stored) << u"Param16..1 Boolean"_s;
    QTest::newRow("half a range") << int(Stored) << u"Param1.. Boolean"_s;
    QTest::newRow("unknown modifier") << int(Objects) << u"Aad int32 calculated"_s;
    QTest::newRow("index without fields") << int(Indexes) << u"cdsHAQIndex1"_s;
    QTest::newRow("empty index field") << int(Indexes) << u"cdsHAQIndex1 MemberID;;ActionNr"_s;
    QTest::newRow("unknown index option") << int(Indexes) << u"cdsHAQIndex1 MemberID descending"_s;
}

void TestLayoutNotation::refusesMalformedItems()
{
    QFETCH(int, kind);
    QFETCH(QString, text);

    try {
        // The numbers 0, 1 and 2 follow the order of the enum in refusesMalformedItems_data, which
        // is local to that function. Reordering that enum changes which parser each row reaches.
        if (kind == 0)
            LayoutNotation::storedFields(text);
        else if (kind == 1)
            LayoutNotation::fieldObjects(text);
        else
            LayoutNotation::indexes(text);
        // Reached only when the parser returned without throwing.
        QFAIL("the item was accepted");
    } catch (const LayoutNotationError &e) {
        // The error text must quote the rejected input, so a message without the item fails here.
        QVERIFY(QString::fromUtf8(e.what()).contains(text));
    }
}

QTEST_GUILESS_MAIN(TestLayoutNotation)
#include "tst_LayoutNotation.moc"
