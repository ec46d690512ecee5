/*
 * Checks that decoding picks the encoding from a byte order mark or from UTF-8 validity, and
 * otherwise falls back to Windows-1252. It also checks that encoding the text again with the
 * encoding that was found gives back the exact input bytes. Windows-1252 is checked both ways for
 * every byte, along with its refusal of characters it has no byte for. Finally, firstInvalidUtf8
 * is compared against Qt's strict UTF-8 decoder over every sequence of one or two bytes and
 * sampled longer ones.
 */
#include "platform/core/TextCodec.h"

#include <QStringDecoder>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

class TestTextCodec : public QObject
{
    Q_OBJECT
private slots:
    void decodeDetectsEncoding_data();
    void decodeDetectsEncoding();
    void windows1252RoundTripsItsWholeRange();
    void windows1252RefusesWhatItCannotHold();
    void windows1252MatchesThePublishedMapping_data();
    void windows1252MatchesThePublishedMapping();
    void utf8CheckAgreesWithQtsStrictDecoder();
};

// Each row gives the raw bytes, the text they must decode to and the encoding decode must report,
// stored as an int.
void TestTextCodec::decodeDetectsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");

    QTest::newRow("plain ascii") << QByteArray("Host=a") << u"Host=a"_s << int(TextEncoding::Utf8);
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << u"café"_s << int(TextEncoding::Utf8);
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC") << u"€"_s
                               << int(TextEncoding::Utf8Bom);
    // The literal is split after the mark so that the following A is not read as part of the hex
    // escape. The explicit length of 6 keeps the embedded NUL bytes, which would otherwise end the
    // string.
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE"
                                                "A\0\xAC\x20",
                                                6)
                                  << u"A€"_s << int(TextEncoding::Utf16LeBom);
    QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF\0A\x20\xAC", 6) << u"A€"_s
                                  << int(TextEncoding::Utf16BeBom);
    // A lone é and a euro sign as the old Windows program wrote them.
    QTest::newRow("windows-1252") << QByteArray("caf\xE9 \x80") << u"café €"_s
                                  << int(TextEncoding::Windows1252);
    // A lone lead byte at the end is not valid UTF-8, so the whole input falls back to
    // Windows-1252, where that byte is one character and encodes back to the same single byte.
    QTest::newRow("truncated utf-8 sequence")
        << QByteArray("\xC3") << u"Ã"_s << int(TextEncoding::Windows1252);
}

// The third comparison is a round trip: a detected byte order mark must be written back too.
// value() throws if encode refuses the text.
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

// All 256 bytes in order must survive decode then encode, including the five undefined bytes, so
// no two bytes may decode to the same character.
void TestTextCodec::windows1252RoundTripsItsWholeRange()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    QCOMPARE(TextCodec::encodeWindows1252(TextCodec::decodeWindows1252(all)).value(), all);
    QCOMPARE(TextCodec::decodeWindows1252("\x80\x9F\xFF"), u"€Ÿÿ"_s);
}

// The first call refuses a character with no Windows-1252 byte. The second shows that a character
// outside the 16-bit range makes the general encode refuse the whole string, even though the a
// before it would fit.
void TestTextCodec::windows1252RefusesWhatItCannotHold()
{
    QVERIFY(!TextCodec::encodeWindows1252(u"Ω"_s).has_value());
    QVERIFY(!TextCodec::encode(u"a😀"_s, TextEncoding::Windows1252).has_value());
}

// The published mapping (Unicode Consortium, MAPPINGS/VENDORS/MICSFT/WINDOWS/CP1252.TXT) for 0x80 to
// 0x9F; 0x00 to 0x7F and 0xA0 to 0xFF map to the same code points. The five bytes it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) are kept as their C1 control codes, as Windows does.
void TestTextCodec::windows1252MatchesThePublishedMapping_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("code");

    // One entry for each byte from 0x80 to 0x9F, 32 in all; every other byte maps to the code
    // point of the same value.
    const std::array<std::pair<int, int>, 32> high{{
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
        {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
        {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
        {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
        {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
        {0x9E, 0x017E}, {0x9F, 0x0178},
    }};
    // One row per byte. The code starts as the byte itself and is replaced by a table entry when
    // the byte matches, so 0x41 stays 0x41 while 0x80 becomes 0x20AC.
    for (int byte = 0; byte < 0x100; ++byte) {
        int code = byte;
        for (const auto &[from, to] : high) {
            if (from == byte)
                code = to;
        }
        QTest::addRow("0x%02X", byte) << byte << code;
    }
}

// Each row checks both directions for a single byte: it must decode to exactly that character, and
// that character alone must encode back to the byte.
void TestTextCodec::windows1252MatchesThePublishedMapping()
{
    QFETCH(int, byte);
    QFETCH(int, code);
    const QByteArray bytes(1, char(byte));
    // Every expected code fits in 16 bits, so a single QChar holds it.
    const QString text{QChar(char16_t(code))};
    QCOMPARE(TextCodec::decodeWindows1252(bytes), text);
    const std::optional<QByteArray> encoded = TextCodec::encodeWindows1252(text);
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
}

// Settings files told UTF-8 from Windows-1252 with Qt's decoder before they shared the data packets'
// check: every sequence of up to two bytes, and longer ones around each boundary, is judged alike.
void TestTextCodec::utf8CheckAgreesWithQtsStrictDecoder()
{
    // The Stateless flag makes an incomplete sequence at the end count as an error instead of
    // being held back for a later call, so each call judges only the bytes it is given.
    const auto qtAccepts = [](QByteArrayView bytes) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        return !decoder.hasError();
    };
    // Mismatches are counted rather than failing at the first one, so a single comparison at the
    // end covers all of the roughly 787,000 sequences checked.
    int differing = 0;
    const auto check = [&](QByteArrayView bytes) {
        // firstInvalidUtf8 returns a negative value when every byte is valid, so a result below
        // zero means the bytes were accepted.
        differing += qtAccepts(bytes) != (TextCodec::firstInvalidUtf8(bytes) < 0) ? 1 : 0;
    };
    // The buffer is reused across the loops: each deeper loop overwrites only its own position and
    // keeps the prefix set by the outer loops.
    char bytes[4];
    for (int a = 0; a < 256; ++a) {
        bytes[0] = char(a);
        check(QByteArrayView(bytes, 1));
        for (int b = 0; b < 256; ++b) {
            bytes[1] = char(b);
            check(QByteArrayView(bytes, 2));
            // The third-byte samples sit on either side of the byte classes: ASCII, the edges of
            // the continuation range that some lead bytes narrow, and bytes that can never
            // continue a sequence.
            for (const int c : {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
                bytes[2] = char(c);
                check(QByteArrayView(bytes, 3));
            }
        }
    }
    // Four-byte inputs around the lead bytes of the longer forms, with 0xF5 just past them. The
    // second byte straddles the continuation edges, and the last byte is either a valid
    // continuation or not.
    for (const int a : {0xEF, 0xF0, 0xF3, 0xF4, 0xF5}) {
        for (const int b : {0x7F, 0x80, 0x8F, 0x90, 0xBF, 0xC0}) {
            for (const int d : {0x41, 0x80, 0xBF, 0xC0}) {
                const char four[] = {char(a), char(b), char(0x80), char(d)};
                check(QByteArrayView(four, 4));
            }
        }
    }
    QCOMPARE(differing, 0);
    // The result is the offset of the first bad byte: c, a, f and the two-byte sequence fill
    // offsets 0 to 4, the space is at 5, and the lone lead byte at 6 has nothing after it.
    QCOMPARE(TextCodec::firstInvalidUtf8("caf\xC3\xA9 \xE9"), 6);
}

QTEST_APPLESS_MAIN(TestTextCodec)
#include "tst_TextCodec.moc"
