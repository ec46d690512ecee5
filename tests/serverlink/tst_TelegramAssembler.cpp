/*
 * Checks how TelegramAssembler pairs incoming bytes into two-byte telegrams and when it gives up
 * on a byte left without a partner. Each step either feeds add() a chunk at a given time or calls
 * streamDry(). add() appends complete telegrams to the caller's vector and returns a drop record
 * for a held byte whose wait has passed kLoneByteLimit. Times are offsets from a
 * default-constructed time point, so no real clock is read.
 */
#include "serverlink/TelegramAssembler.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestTelegramAssembler : public QObject
{
    Q_OBJECT
private slots:
    void pairsBytes_data();
    void pairsBytes();
    void aNewLinkHoldsNothing();
};

// Each step is "<ms> <hex bytes>" (bytes arriving at that time) or "<ms> dry" (the stream ran dry).
void TestTelegramAssembler::pairsBytes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("telegrams");
    QTest::addColumn<QByteArray>("dropped");

    QTest::newRow("one telegram") << QStringList{u"0 00 15"_s} << QByteArray::fromHex("0015") << QByteArray();
    // An odd byte is held, not discarded, and pairs with the next byte to arrive, even one in a
    // later chunk.
    QTest::newRow("three bytes: the third waits for its partner")
        << QStringList{u"0 00 15 c8"_s, u"0 dry"_s, u"10 32"_s} << QByteArray::fromHex("0015c832")
        << QByteArray();
    // The wait runs from the dry stream at 0 ms. At exactly 1000 ms the byte is still kept, while
    // the next row drops it at 1001 ms.
    QTest::newRow("a partner within the second completes the telegram")
        << QStringList{u"0 01"_s, u"0 dry"_s, u"1000 fa"_s} << QByteArray::fromHex("01fa") << QByteArray();
    // Read one byte off, 01 fa 3f 01 would hold fa 3f: the power-off telegram of group 15, address 250, Set.
    QTest::newRow("a stray byte older than a second is dropped")
        << QStringList{u"0 07"_s, u"0 dry"_s, u"1001 01 fa 3f 01"_s} << QByteArray::fromHex("01fa3f01")
        << QByteArray::fromHex("07");
    QTest::newRow("a late byte after telegrams is dropped, the telegrams are kept")
        << QStringList{u"0 00 15 07"_s, u"5 dry"_s, u"2000 01 fa"_s} << QByteArray::fromHex("001501fa")
        << QByteArray::fromHex("07");
    // Without a streamDry call the held byte never starts its wait, so it still pairs 1500 ms
    // later.
    QTest::newRow("the wait counts from the dry stream, not from the byte's arrival")
        << QStringList{u"0 01"_s, u"1500 fa"_s} << QByteArray::fromHex("01fa") << QByteArray();
    // The second dry does not restart the wait: 1200 - 100 = 1100 ms is past the limit, so 01 is
    // dropped and fa 3f pair.
    QTest::newRow("the wait counts from the first time the stream ran dry")
        << QStringList{u"0 01"_s, u"100 dry"_s, u"900 dry"_s, u"1200 fa 3f"_s} << QByteArray::fromHex("fa3f")
        << QByteArray::fromHex("01");
    QTest::newRow("a new lone byte after a drop waits anew")
        << QStringList{u"0 07"_s, u"0 dry"_s, u"3000 01"_s, u"3000 dry"_s, u"3500 fa"_s}
        << QByteArray::fromHex("01fa") << QByteArray::fromHex("07");
    QTest::newRow("bytes in many pieces pair across them")
        << QStringList{u"0 01"_s, u"0 fa 3f"_s, u"0 01"_s, u"0 dry"_s, u"999 00"_s}
        << QByteArray::fromHex("01fa3f01") << QByteArray();
    QTest::newRow("a dry stream without a held byte changes nothing")
        << QStringList{u"0 00 15"_s, u"0 dry"_s, u"5000 00 15"_s} << QByteArray::fromHex("00150015")
        << QByteArray();
}

void TestTelegramAssembler::pairsBytes()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, telegrams);
    QFETCH(QByteArray, dropped);

    const TelegramAssembler::Clock::time_point start{};
    TelegramAssembler assembler;
    std::vector<Telegram> formed;
    QByteArray droppedBytes;
    for (const QString &step : std::as_const(steps)) {
        // The text before the first blank is the time in ms; the rest is either "dry" or the hex
        // bytes.
        const qsizetype blank = step.indexOf(u' ');
        const auto now = start + std::chrono::milliseconds(step.left(blank).toInt());
        const QString rest = step.mid(blank + 1);
        if (rest == u"dry"_s) {
            assembler.streamDry(now);
            continue;
        }
        const auto drop = assembler.add(QByteArray::fromHex(rest.toLatin1()), now, formed);
        if (drop) {
            droppedBytes.append(char(drop->value));
            // Each drop must report a wait beyond the limit, so no byte is dropped early.
            QVERIFY(drop->waited > TelegramAssembler::kLoneByteLimit);
        }
    }
    QByteArray formedBytes;
    for (const Telegram &telegram : formed)
        formedBytes += telegram.bytes();
    QCOMPARE(formedBytes.toHex(' '), telegrams.toHex(' '));
    QCOMPARE(droppedBytes.toHex(' '), dropped.toHex(' '));
}

void TestTelegramAssembler::aNewLinkHoldsNothing()
{
    TelegramAssembler assembler;
    std::vector<Telegram> formed;
    assembler.add(QByteArray::fromHex("07"), {}, formed);
    QVERIFY(assembler.holdsByte());
    // reset() discards the held 07, so the following 00 15 forms one telegram instead of 07
    // pairing with 00.
    assembler.reset();
    QVERIFY(!assembler.holdsByte());
    assembler.add(QByteArray::fromHex("0015"), {}, formed);
    QCOMPARE(formed.size(), std::size_t(1));
    QCOMPARE(formed.front(), Telegram::of(5, 0, 1));
}

QTEST_GUILESS_MAIN(TestTelegramAssembler)
#include "tst_TelegramAssembler.moc"
