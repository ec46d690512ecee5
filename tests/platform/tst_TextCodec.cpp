#include "platform/core/TextCodec.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTextCodec : public QObject
{
    Q_OBJECT
private slots:
    void decodeDetectsEncoding_data();
    void decodeDetectsEncoding();
    void windows1252RoundTripsItsWholeRange();
    void windows1252RefusesWhatItCannotHold();
};

void TestTextCodec::decodeDetectsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");

    QTest::newRow("plain ascii") << QByteArray("Host=a") << u"Host=a"_s << int(TextEncoding::Utf8);
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << u"café"_s << int(TextEncoding::Utf8);
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC") << u"€"_s
                               << int(TextEncoding::Utf8Bom);
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE"
                                                "A\0\xAC\x20",
                                                6)
                                  << u"A€"_s << int(TextEncoding::Utf16LeBom);
    QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF\0A\x20\xAC", 6) << u"A€"_s
                                  << int(TextEncoding::Utf16BeBom);
    // A lone é and a euro sign as the old Windows program wrote them.
    QTest::newRow("windows-1252") << QByteArray("caf\xE9 \x80") << u"café €"_s
                                  << int(TextEncoding::Windows1252);
    QTest::newRow("truncated utf-8 sequence")
        << QByteArray("\xC3") << u"Ã"_s << int(TextEncoding::Windows1252);
}

void TestTextCodec::decodeDetectsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    const DecodedText decoded = TextCodec::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(int(decoded.encoding), encoding);
    QCOMPARE(TextCodec::encode(decoded.text, decoded.encoding).value(), bytes);
}

void TestTextCodec::windows1252RoundTripsItsWholeRange()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    QCOMPARE(TextCodec::encodeWindows1252(TextCodec::decodeWindows1252(all)).value(), all);
    QCOMPARE(TextCodec::decodeWindows1252("\x80\x9F\xFF"), u"€Ÿÿ"_s);
}

void TestTextCodec::windows1252RefusesWhatItCannotHold()
{
    QVERIFY(!TextCodec::encodeWindows1252(u"Ω"_s).has_value());
    QVERIFY(!TextCodec::encode(u"a😀"_s, TextEncoding::Windows1252).has_value());
}

QTEST_APPLESS_MAIN(TestTextCodec)
#include "tst_TextCodec.moc"
