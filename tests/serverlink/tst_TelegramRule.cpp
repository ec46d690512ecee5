/*
 * Checks TelegramRule::matches against the shared case table, and checks that bad address text
 * raises ConvertError. A last test shows the order of the two conversions: the group text is
 * converted only once the address has matched. The case that proves it pairs a valid address with
 * a group that is not a number.
 */
#include "platform/core/Convert.h"
#include "serverlink/TelegramRule.h"
#include "tests/support/TelegramMatchCases.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTelegramRule : public QObject
{
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void addressThatIsNotANumberThrows_data();
    void addressThatIsNotANumberThrows();
    void groupIsConvertedOnlyAfterTheAddressMatched();
};

void TestTelegramRule::matches_data()
{
    addTelegramMatchCases();
}

void TestTelegramRule::matches()
{
    QFETCH(QString, function);
    QFETCH(QString, group);
    QFETCH(QString, address);
    QFETCH(QByteArray, telegram);
    QFETCH(bool, match);
    // The casts make each byte unsigned, because QByteArray holds char, which may be signed.
    // Without them, a byte such as 0xc8 would arrive as a negative number before narrowing.
    QCOMPARE(TelegramRule::matches(function, address, group,
                                   Telegram{std::uint8_t(telegram[0]), std::uint8_t(telegram[1])}),
             match);
}

void TestTelegramRule::addressThatIsNotANumberThrows_data()
{
    QTest::addColumn<QString>("address");
    // Every row sends telegram 00 15 with group "5", so only the address text can cause the throw.
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("trailing blank") << u"0 "_s;
    QTest::newRow("fraction") << u"1.5"_s;
}

void TestTelegramRule::addressThatIsNotANumberThrows()
{
    QFETCH(QString, address);
    QVERIFY_THROWS_EXCEPTION(ConvertError,
                             TelegramRule::matches(u"Reset"_s, address, u"5"_s, Telegram{0x00, 0x15}));
}

void TestTelegramRule::groupIsConvertedOnlyAfterTheAddressMatched()
{
    // Address 1 differs from the telegram's first byte 0x00, so matches returns false without
    // reading the bad group "x". With address 0 the address matches, the group is converted, and
    // "x" throws.
    QVERIFY(!TelegramRule::matches(u"Reset"_s, u"1"_s, u"x"_s, Telegram{0x00, 0x15}));
    QVERIFY_THROWS_EXCEPTION(ConvertError,
                             TelegramRule::matches(u"Reset"_s, u"0"_s, u"x"_s, Telegram{0x00, 0x15}));
}

QTEST_MAIN(TestTelegramRule)
#include "tst_TelegramRule.moc"
