/*
 * Table-driven tests of TelegramRule::matches on a rule's function, address and group text and a
 * two-byte telegram. The rows expect byte one to equal the address, and byte two to equal the
 * group plus 0x10 for exactly "Reset" and plus 0x30 otherwise. Other tests pin which address texts
 * throw ConvertError.
 */
#include "platform/Convert.h"
#include "tray/TelegramRule.h"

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
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("telegram");
    QTest::addColumn<bool>("match");

    // Group 5 plus 0x10 for Reset gives 0x15, and address 0 gives 0x00, so this matches; 0x35
    // would be the Set form.
    QTest::newRow("Reset g5 a0: 00 15") << u"Reset"_s << u"5"_s << u"0"_s << QByteArray::fromHex("0015") << true;
    QTest::newRow("Reset g5 a0: 00 35 is Set") << u"Reset"_s << u"5"_s << u"0"_s << QByteArray::fromHex("0035")
                                               << false;
    QTest::newRow("Reset g5 a0: 01 15 other address")
        << u"Reset"_s << u"5"_s << u"0"_s << QByteArray::fromHex("0115") << false;
    QTest::newRow("Set g2 a200: c8 32") << u"Set"_s << u"2"_s << u"200"_s << QByteArray::fromHex("c832") << true;
    QTest::newRow("Set g2 a200: c8 12 is Reset") << u"Set"_s << u"2"_s << u"200"_s << QByteArray::fromHex("c812")
                                                 << false;
    QTest::newRow("Toggle counts as Set") << u"Toggle"_s << u"2"_s << u"200"_s << QByteArray::fromHex("c832")
                                          << true;
    QTest::newRow("reset in lower case counts as Set")
        << u"reset"_s << u"5"_s << u"0"_s << QByteArray::fromHex("0035") << true;
    // Group 16 plus 0x10 is 0x20; masking the group to four bits would give 0x10 instead, which
    // the next row rejects.
    QTest::newRow("group 16 is added, not masked") << u"Reset"_s << u"16"_s << u"0"_s << QByteArray::fromHex("0020")
                                                   << true;
    QTest::newRow("group 16 never matches group 0") << u"Reset"_s << u"16"_s << u"0"_s
                                                    << QByteArray::fromHex("0010") << false;
    QTest::newRow("group 15 address 255") << u"Set"_s << u"15"_s << u"255"_s << QByteArray::fromHex("ff3f")
                                          << true;
    // A leading $ marks hexadecimal address text, so $10 is 16 and matches first byte 0x10.
    QTest::newRow("hexadecimal address text") << u"Reset"_s << u"5"_s << u"$10"_s << QByteArray::fromHex("1015")
                                              << true;
    // 256 cannot equal a single byte, so this row expects false rather than a wrap to 0.
    QTest::newRow("address 256 never matches") << u"Reset"_s << u"5"_s << u"256"_s << QByteArray::fromHex("0015")
                                               << false;
}

void TestTelegramRule::matches()
{
    QFETCH(QString, function);
    QFETCH(QString, group);
    QFETCH(QString, address);
    QFETCH(QByteArray, telegram);
    QFETCH(bool, match);
    // Casts through uint8_t because QByteArray holds char, which may be signed: 0xc8 must reach
    // matches as 200, not as a negative value.
    QCOMPARE(TelegramRule::matches(function, address, group, std::uint8_t(telegram[0]), std::uint8_t(telegram[1])),
             match);
}

void TestTelegramRule::addressThatIsNotANumberThrows_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("letters") << u"abc"_s;
    // Null text, a trailing blank and a fraction each throw, just as letters do.
    QTest::newRow("empty") << QString();
    QTest::newRow("trailing blank") << u"0 "_s;
    QTest::newRow("fraction") << u"1.5"_s;
}

void TestTelegramRule::addressThatIsNotANumberThrows()
{
    QFETCH(QString, address);
    QVERIFY_THROWS_EXCEPTION(ConvertError, TelegramRule::matches(u"Reset"_s, address, u"5"_s, 0x00, 0x15));
}

void TestTelegramRule::groupIsConvertedOnlyAfterTheAddressMatched()
{
    // Address 1 differs from byte 0x00, so matches returns false before converting the invalid
    // group x; with address 0 the group is converted and throws.
    QVERIFY(!TelegramRule::matches(u"Reset"_s, u"1"_s, u"x"_s, 0x00, 0x15));
    QVERIFY_THROWS_EXCEPTION(ConvertError, TelegramRule::matches(u"Reset"_s, u"0"_s, u"x"_s, 0x00, 0x15));
}

QTEST_MAIN(TestTelegramRule)
#include "tst_TelegramRule.moc"
