/*
 * Checks TableIndex, an ordered list of row numbers over a ColumnStore, against a plain sort of
 * the store's live rows. The data comes from QRandomGenerator with fixed seeds, so every run sees
 * the same rows. The index is filled either row by row through insert or all at once through
 * build, then compared rank by rank through at and rankOf, or at alone. Rows are erased from the
 * index before deleteRow removes them from the store, and equal keys are expected in ascending row
 * order in either direction.
 */
#include "tables/ColumnStore.h"
#include "tables/FieldValues.h"
#include "tables/TableIndex.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

class TestTableIndex : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrderThroughInsertsAndErases_data();
    void keepsOrderThroughInsertsAndErases();
    void buildSortsAsCellsCompare_data();
    void buildSortsAsCellsCompare();
    void caseSensitiveTextsSortAsTheyCompare_data();
    void caseSensitiveTextsSortAsTheyCompare();
};

void TestTableIndex::keepsOrderThroughInsertsAndErases_data()
{
    QTest::addColumn<bool>("descending");
    // buildFirst chooses between inserting each row as it is appended and a single build() after
    // all rows exist.
    QTest::addColumn<bool>("buildFirst");
    // Thousands of rows so that chunks fill, split and empty.
    QTest::newRow("ascending, grown row by row") << false << false;
    QTest::newRow("descending, grown row by row") << true << false;
    QTest::newRow("ascending, built at once") << false << true;
}

void TestTableIndex::keepsOrderThroughInsertsAndErases()
{
    QFETCH(bool, descending);
    QFETCH(bool, buildFirst);

    ColumnStore data({{u"Key"_s, FieldType::Int32, 0, 0, false, false}});
    IndexDef def;
    def.name = u"ByKey"_s;
    // The index is given a pointer to data, which is declared before it and so outlives it; the
    // KeyPart holds column, type, descending and the case-insensitive flag.
    TableIndex index(def, {{0, FieldType::Int32, descending, false}}, &data);
    QRandomGenerator random(42);
    constexpr int kRows = 5000;
    for (int i = 0; i < kRows; ++i) {
        const quint32 row = data.appendRow();
        // 700 possible keys over 5000 rows give about seven rows per key, so the row-number
        // tie-break is exercised heavily.
        data.cell(row, 0) = int(random.bounded(700)); // many equal keys
        if (!buildFirst)
            index.insert(row);
    }
    if (buildFirst)
        index.build();

    // The reference order sorts live rows by key in the index's direction; ties go by ascending
    // row number even when the key order is descending.
    const auto expected = [&] {
        std::vector<quint32> rows;
        for (quint32 row = 0; row < data.rowSlots(); ++row) {
            if (!data.isDeleted(row))
                rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) {
            const int ka = data.cell(a, 0).toInt(), kb = data.cell(b, 0).toInt();
            if (ka != kb)
                return descending ? ka > kb : ka < kb;
            return a < b;
        });
        return rows;
    };
    // at and rankOf must be inverses: the row at each rank reports that same rank.
    const auto check = [&] {
        const std::vector<quint32> rows = expected();
        QCOMPARE(index.size(), rows.size());
        for (std::size_t rank = 0; rank < rows.size(); ++rank) {
            QCOMPARE(index.at(rank), rows[rank]);
            QCOMPARE(index.rankOf(rows[rank]), rank);
        }
    };
    check();

    // Removes every even row, half the table, so chunks in the index must shrink and empty.
    for (quint32 row = 0; row < kRows; row += 2) {
        index.erase(row);
        data.deleteRow(row);
    }
    check();

    const QVariant probe = 350;
    // The pointer and count give the key values and the number of key parts; the two bounds form
    // the half-open rank range of rows whose key is 350.
    const std::size_t lower = index.lowerBound(&probe, 1);
    const std::size_t upper = index.upperBound(&probe, 1);
    // With the fixed seed this asserts that at least one surviving row has key 350.
    QVERIFY(lower < upper);
    for (std::size_t rank = lower; rank < upper; ++rank)
        QCOMPARE(data.cell(index.at(rank), 0).toInt(), 350);
    // The row just before the range must sort before 350 in the index's direction: smaller when
    // ascending, larger when descending.
    if (lower > 0)
        QVERIFY(descending ? data.cell(index.at(lower - 1), 0).toInt() > 350
                           : data.cell(index.at(lower - 1), 0).toInt() < 350);
}

void TestTableIndex::buildSortsAsCellsCompare_data()
{
    QTest::addColumn<QList<int>>("columns");
    // Each column listed is paired with its direction; only column 0, the text, is compared
    // case-insensitively (see the key parts below).
    QTest::addColumn<QList<bool>>("descending");
    // Columns: 0 text (case-insensitive), 1 integer, 2 Boolean, 3 64-bit integer, 4 number, 5 date.
    QTest::newRow("text, integer") << QList<int>{0, 1} << QList<bool>{false, false};
    QTest::newRow("text descending") << QList<int>{0} << QList<bool>{true};
    QTest::newRow("integer descending, text") << QList<int>{1, 0} << QList<bool>{true, false};
    QTest::newRow("Boolean, date descending") << QList<int>{2, 5} << QList<bool>{false, true};
    QTest::newRow("three parts") << QList<int>{2, 0, 1} << QList<bool>{false, true, false};
    QTest::newRow("64-bit integer, number") << QList<int>{3, 4} << QList<bool>{false, true};
}

// Whatever way build() takes, its order is the one that comparing the cells gives: nulls first (last
// when descending), equal keys by row.
void TestTableIndex::buildSortsAsCellsCompare()
{
    QFETCH(QList<int>, columns);
    QFETCH(QList<bool>, descending);

    ColumnStore data({{u"Name"_s, FieldType::Text, 20, 0, false, false},
                      {u"Nr"_s, FieldType::Int32, 0, 0, false, false},
                      {u"On"_s, FieldType::Boolean, 0, 0, false, false},
                      {u"Big"_s, FieldType::Int64, 0, 0, false, false},
                      {u"Real"_s, FieldType::Float, 0, 0, false, false},
                      {u"Day"_s, FieldType::Date, 0, 0, false, false}});
    // Mixes cases, an accented letter and an empty string, which is a value distinct from a null
    // cell.
    const QStringList names{u"b"_s, u"B"_s, u"a"_s, u"é"_s, u"A"_s, u"c"_s, u""_s};
    QRandomGenerator random(7);
    for (int i = 0; i < 3000; ++i) {
        const quint32 row = data.appendRow();
        // About one cell in eight stays null.
        const auto filled = [&] { return random.bounded(8) != 0; };
        if (filled())
            data.cell(row, 0) = names[random.bounded(int(names.size()))];
        if (filled())
            data.cell(row, 1) = int(random.bounded(20)) - 10;
        if (filled())
            data.cell(row, 2) = random.bounded(2) == 1;
        if (filled())
            data.cell(row, 3) = qlonglong(random.bounded(10)) * (qlonglong(1) << 40);
        if (filled())
            data.cell(row, 4) = double(random.bounded(10)) / 4;
        if (filled())
            data.cell(row, 5) = QDate(2020, 1, 1).addDays(random.bounded(30));
    }
    // Deletes slot 0 and every seventh slot after it, so build has to skip deleted slots.
    for (quint32 row = 0; row < data.rowSlots(); row += 7)
        data.deleteRow(row);

    std::vector<TableIndex::KeyPart> parts;
    for (qsizetype i = 0; i < columns.size(); ++i)
        parts.push_back({columns[i], data.columns()[columns[i]].type, descending[i], columns[i] == 0});
    TableIndex index(IndexDef(), parts, &data);
    index.build();

    std::vector<quint32> rows;
    for (quint32 row = 0; row < data.rowSlots(); ++row) {
        if (!data.isDeleted(row))
            rows.push_back(row);
    }
    // The reference uses FieldValues::compare with each part's type and case flag, reversing the
    // result for descending parts, then row number.
    std::sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) {
        for (const TableIndex::KeyPart &part : parts) {
            const int c = FieldValues::compare(data.cell(a, part.column), data.cell(b, part.column),
                                               part.type, part.caseInsensitive);
            if (c != 0)
                return part.descending ? c > 0 : c < 0;
        }
        return a < b;
    });
    QCOMPARE(index.size(), rows.size());
    for (std::size_t rank = 0; rank < rows.size(); ++rank)
        QCOMPARE(index.at(rank), rows[rank]);
}

void TestTableIndex::caseSensitiveTextsSortAsTheyCompare_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::newRow("units below 256") << u"0 9AZaz\u00e9\u00ff"_s;
    QTest::newRow("wider units") << u"0aA\u00e9\u0100\u20ac\uffff"_s;
    // The explicit length keeps the NUL as the fourth unit of the alphabet.
    QTest::newRow("with a NUL unit") << QStringView(u"0a\u00e9\0", 4).toString();
}

// Texts that share their first units, differ only in length or past the eighth unit, and hold units
// on both sides of 255 rank as comparing the texts case-sensitively orders them.
void TestTableIndex::caseSensitiveTextsSortAsTheyCompare()
{
    QFETCH(QString, alphabet);

    ColumnStore data({{u"Key"_s, FieldType::Text, 40, 0, false, false}});
    QRandomGenerator random(11);
    for (int i = 0; i < 4000; ++i) {
        // Half the texts start with the eight-unit prefix, so they differ only past the eighth
        // unit; zero to eleven extra units produce empty texts and texts that are prefixes of
        // others.
        QString text = random.bounded(2) == 1 ? u"12345678"_s : QString();
        const int length = int(random.bounded(12));
        for (int c = 0; c < length; ++c)
            text += alphabet[random.bounded(int(alphabet.size()))];
        data.cell(data.appendRow(), 0) = text;
    }
    const std::vector<TableIndex::KeyPart> parts{{0, FieldType::Text, false, false}};
    TableIndex index(IndexDef(), parts, &data);
    index.build();

    // No rows are deleted here, so every slot takes part.
    std::vector<quint32> rows(data.rowSlots());
    std::iota(rows.begin(), rows.end(), quint32(0));
    // stable_sort keeps equal texts in row order, which is the index's tie-break; a case-sensitive
    // QString compare orders by UTF-16 unit values.
    std::stable_sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) {
        return data.cell(a, 0).toString().compare(data.cell(b, 0).toString(), Qt::CaseSensitive) < 0;
    });
    QCOMPARE(index.size(), rows.size());
    for (std::size_t rank = 0; rank < rows.size(); ++rank)
        QCOMPARE(index.at(rank), rows[rank]);
}

QTEST_GUILESS_MAIN(TestTableIndex)
#include "tst_TableIndex.moc"
