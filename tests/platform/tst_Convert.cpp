/*
 * Checks that StrToInt accepts decimal text with an optional sign and leading blanks, and
 * hexadecimal text with a $ or 0x prefix, across the full 32-bit int range. Any other text,
 * including a trailing blank, a bare sign or prefix, digits beyond range and non-ASCII digits,
 * must throw ConvertError.
 */
#include "platform/core/Convert.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestConvert : public QObject
{
    Q_OBJECT
private slots:
    void integers_data();
    void integers();
    void notIntegers_data();
    void notIntegers();
};

void TestConvert::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("decimal") << u"200"_s << 200;
    QTest::newRow("leading blanks") << u"  15"_s << 15;
    QTest::newRow("plus") << u"+7"_s << 7;
    QTest::newRow("minus") << u"-1"_s << -1;
    QTest::newRow("dollar hex") << u"$FF"_s << 255;
    QTest::newRow("0x hex") << u"0x1a"_s << 26;
    QTest::newRow("largest") << u"2147483647"_s << 2147483647;
    // 2147483648 does not fit an int, so the literal is written as long long and narrowed to int's
    // smallest value.
    QTest::newRow("smallest") << u"-2147483648"_s << int(-2147483648LL);
}

void TestConvert::integers()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text), value);
}

void TestConvert::notIntegers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << u" "_s;
    QTest::newRow("letters") << u"abc"_s;
    // Leading blanks are accepted but trailing ones are not.
    QTest::newRow("trailing blank") << u"12 "_s;
    QTest::newRow("sign only") << u"-"_s;
    QTest::newRow("hex prefix only") << u"$"_s;
    QTest::newRow("hex digits without prefix") << u"ff"_s;
    QTest::newRow("too large") << u"2147483648"_s;
    QTest::newRow("far too large") << u"99999999999999999999"_s;
    // This character is a decimal digit in Unicode, yet only ASCII digits are accepted.
    QTest::newRow("arabic-indic digits") << u"\u0661"_s;
}

void TestConvert::notIntegers()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(ConvertError, StrToInt(text));
}

QTEST_MAIN(TestConvert)
#include "tst_Convert.moc"
