#include "tables/TableIndex.h"
#include "tables/datapacket/DataPacket.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestTableIndex : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrderThroughInsertsAndErases_data();
    void keepsOrderThroughInsertsAndErases();
};

void TestTableIndex::keepsOrderThroughInsertsAndErases_data()
{
    QTest::addColumn<bool>("descending");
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

    DataPacket data({{u"Key"_s, FieldType::Int32, 0, 0, false, false}});
    IndexDef def;
    def.name = u"ByKey"_s;
    TableIndex index(def, {{0, FieldType::Int32, descending, false}}, &data);
    QRandomGenerator random(42);
    constexpr int kRows = 5000;
    for (int i = 0; i < kRows; ++i) {
        const quint32 row = data.appendRow();
        data.cell(row, 0) = int(random.bounded(700)); // many equal keys
        if (!buildFirst)
            index.insert(row);
    }
    if (buildFirst)
        index.build();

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
    const auto check = [&] {
        const std::vector<quint32> rows = expected();
        QCOMPARE(index.size(), rows.size());
        for (std::size_t rank = 0; rank < rows.size(); ++rank) {
            QCOMPARE(index.at(rank), rows[rank]);
            QCOMPARE(index.rankOf(rows[rank]), rank);
        }
    };
    check();

    for (quint32 row = 0; row < kRows; row += 2) {
        index.erase(row);
        data.deleteRow(row);
    }
    check();

    const QVariant probe = 350;
    const std::size_t lower = index.lowerBound(&probe, 1);
    const std::size_t upper = index.upperBound(&probe, 1);
    QVERIFY(lower < upper);
    for (std::size_t rank = lower; rank < upper; ++rank)
        QCOMPARE(data.cell(index.at(rank), 0).toInt(), 350);
    if (lower > 0)
        QVERIFY(descending ? data.cell(index.at(lower - 1), 0).toInt() > 350
                           : data.cell(index.at(lower - 1), 0).toInt() < 350);
}

QTEST_GUILESS_MAIN(TestTableIndex)
#include "tst_TableIndex.moc"
