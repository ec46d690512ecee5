/*
 * Pins the remote call format to exact bytes and checks that each encoder's output decodes back to
 * what went in. A Request (class, method, inputs) becomes either a REST path under a context
 * prefix or a JSON execute message. Answers are JSON result or error objects, and TCP frames carry
 * a four-byte length header. The path loses types: inputs parsed back from it are all text, while
 * the JSON message keeps integers, streams and nulls. Data-driven slots supply rows through QTest
 * columns, so each type placed in a column must be a declared metatype.
 */
#include "remote/Protocol.h"

#include <QTest>

using namespace Qt::StringLiterals;
using remote::Answer;
using remote::Protocol;
using remote::Request;
using remote::StreamRef;
using remote::Value;

// QTest::addColumn needs Request and QList<Value> known to the meta-type system, so the data rows
// below depend on these two declarations.
Q_DECLARE_METATYPE(remote::Request)
Q_DECLARE_METATYPE(QList<remote::Value>)

namespace {

// Every request in these tests targets TServerMethods1, so rows name only the method and its
// inputs.
Request call(const QString &method, QList<Value> inputs)
{
    return Request{u"TServerMethods1"_s, method, std::move(inputs)};
}

// Turns the kind into text so a failing QCOMPARE prints a readable name and data rows can state
// the expected kind as a QString. A value outside the three cases yields an empty string, which
// matches no row.
QString kindName(Answer::Kind kind)
{
    switch (kind) {
    case Answer::Kind::Result:
        return u"result"_s;
    case Answer::Kind::ServerError:
        return u"server error"_s;
    case Answer::Kind::Malformed:
        return u"malformed"_s;
    }
    return {};
}

} // namespace

// The bytes below are what travels; the client and the simulated server both go through these
// functions, so a change here shows as a changed example before it shows as two sides that no
// longer understand each other.
class TestProtocol : public QObject
{
    Q_OBJECT
private slots:
    void restPathIsByteExact_data();
    void restPathIsByteExact();
    void restPathParsesBackToTheCall_data();
    void restPathParsesBackToTheCall();
    void restPathOutsideTheContextIsRefused();
    void executeMessageIsByteExact_data();
    void executeMessageIsByteExact();
    void answersAreByteExact_data();
    void answersAreByteExact();
    void decodeAnswer_data();
    void decodeAnswer();
    void frameHeaderIsFourBytesBigEndian();
};

void TestProtocol::restPathIsByteExact_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("path");
    // The path is "/" + context + "rest/" + class + method + one segment per input, so the context
    // is passed with its trailing slash.
    QTest::newRow("no inputs") << call(u"GetProjects"_s, {})
                               << QByteArray("/datasnap/rest/TServerMethods1/GetProjects");
    QTest::newRow("text and integer") << call(u"GetFile"_s, {u"P1"_s, qint64(3)})
                                      << QByteArray("/datasnap/rest/TServerMethods1/GetFile/P1/3");
    // The space becomes %20 and the slash inside the text becomes %2F, so it cannot split a
    // segment. The empty text leaves an empty segment between two slashes, and -1 keeps its sign.
    QTest::newRow("in-out with the caller's values, empty text")
        << call(u"GetMobielNaamVersie"_s, {u"Villa Zon/2"_s, qint64(0), QString(), qint64(-1)})
        << QByteArray("/datasnap/rest/TServerMethods1/GetMobielNaamVersie/Villa%20Zon%2F2/0//-1");
    // Text is taken as UTF-8 before percent-encoding, so é is %C3%A9. The ? and # are escaped so
    // they are not read as a query or fragment.
    QTest::newRow("UTF-8, percent-encoded")
        << call(u"GetMobiel"_s, {u"Café ü?#"_s})
        << QByteArray("/datasnap/rest/TServerMethods1/GetMobiel/Caf%C3%A9%20%C3%BC%3F%23");
    // A stream input wraps the method name in %22 on both sides and adds no segment of its own;
    // the other inputs still follow in order.
    QTest::newRow("stream input: quoted name, body left out")
        << call(u"PutFileMobiel"_s, {u"P1"_s, u"iPad"_s, qint64(5), StreamRef{0}})
        << QByteArray("/datasnap/rest/TServerMethods1/%22PutFileMobiel%22/P1/iPad/5");
}

void TestProtocol::restPathIsByteExact()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, path);
    QCOMPARE(Protocol::restPath(u"datasnap/"_s, request), path);
}

void TestProtocol::restPathParsesBackToTheCall_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QList<Value>>("inputs");
    // Types do not survive the path: the integer 3 comes back as the text "3", so every expected
    // input here is text.
    QTest::newRow("GET") << QByteArray("/datasnap/rest/TServerMethods1/GetFile/P1/3") << u"GetFile"_s
                         << QList<Value>{u"P1"_s, u"3"_s};
    QTest::newRow("empty text and slash inside")
        << QByteArray("/datasnap/rest/TServerMethods1/GetMobielNaamVersie/Villa%20Zon%2F2/0//0")
        << u"GetMobielNaamVersie"_s << QList<Value>{u"Villa Zon/2"_s, u"0"_s, QString(), u"0"_s};
    // The quotes round the method name are stripped, and a StreamRef with index 0 is appended
    // after the path's inputs.
    QTest::newRow("quoted: the body is the last input")
        << QByteArray("/datasnap/rest/TServerMethods1/%22PutFile%22/P1/5") << u"PutFile"_s
        << QList<Value>{u"P1"_s, u"5"_s, StreamRef{0}};
    QTest::newRow("query left off") << QByteArray("/datasnap/rest/TServerMethods1/GetFile/P1/3?json=true")
                                    << u"GetFile"_s << QList<Value>{u"P1"_s, u"3"_s};
}

void TestProtocol::restPathParsesBackToTheCall()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, method);
    QFETCH(QList<Value>, inputs);
    // The result is a variant holding either the Request or a QString with the reason the path was
    // refused.
    const auto parsed = Protocol::parseRestPath(path, u"datasnap/"_s);
    QVERIFY(std::holds_alternative<Request>(parsed));
    const Request &request = std::get<Request>(parsed);
    QCOMPARE(request.className, u"TServerMethods1"_s);
    QCOMPARE(request.methodName, method);
    QVERIFY(request.inputs == inputs);
}

void TestProtocol::restPathOutsideTheContextIsRefused()
{
    // Each of the three paths yields a reason instead of a Request: one under another context, one
    // that stops after the class, and one with an empty class segment.
    QVERIFY(std::holds_alternative<QString>(
        Protocol::parseRestPath("/other/rest/TServerMethods1/GetFile", u"datasnap/"_s)));
    QVERIFY(std::holds_alternative<QString>(
        Protocol::parseRestPath("/datasnap/rest/TServerMethods1", u"datasnap/"_s)));
    QVERIFY(
        std::holds_alternative<QString>(Protocol::parseRestPath("/datasnap/rest//GetFile", u"datasnap/"_s)));
}

void TestProtocol::executeMessageIsByteExact_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no inputs") << call(u"GetProjects"_s, {})
                               << QByteArray("{\"execute\":{\"TServerMethods1.GetProjects\":[]}}");
    QTest::newRow("text and integer")
        << call(u"FileVersion"_s, {u"P1"_s, qint64(33)})
        << QByteArray("{\"execute\":{\"TServerMethods1.FileVersion\":[\"P1\",33]}}");
    // Non-ASCII text goes out as raw UTF-8 bytes. A StreamRef becomes {"stream":index}, and a
    // default Value becomes null.
    QTest::newRow("stream and null stream")
        << call(u"PutFile"_s, {u"Caf\u00e9"_s, qint64(0), StreamRef{0}, Value{}})
        << QByteArray("{\"execute\":{\"TServerMethods1.PutFile\":[\"Caf\xc3\xa9\",0,{\"stream\":0},null]}}");
}

void TestProtocol::executeMessageIsByteExact()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, message);
    QCOMPARE(Protocol::executeMessage(request), message);
    // Unlike the path, the JSON round trip keeps each input's type, so the parsed inputs must
    // equal the originals exactly.
    const auto parsed = Protocol::parseExecuteMessage(message);
    QVERIFY(std::holds_alternative<Request>(parsed));
    QCOMPARE(std::get<Request>(parsed).fullName(), request.fullName());
    QVERIFY(std::get<Request>(parsed).inputs == request.inputs);
}

void TestProtocol::answersAreByteExact_data()
{
    QTest::addColumn<QList<Value>>("values");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("in-out values") << QList<Value>{u"Naam"_s, qint64(3)}
                                   << QByteArray("{\"result\":[\"Naam\",3]}");
    QTest::newRow("integer result") << QList<Value>{qint64(7)} << QByteArray("{\"result\":[7]}");
    QTest::newRow("no result") << QList<Value>{} << QByteArray("{\"result\":[]}");
    QTest::newRow("null stream") << QList<Value>{Value{}} << QByteArray("{\"result\":[null]}");
    // A QByteArray value is written as an array of byte numbers, so \x00\x01\xff gives [0,1,255].
    // The explicit length 3 keeps the leading NUL from ending the literal.
    QTest::newRow("stream as byte numbers")
        << QList<Value>{QByteArray("\x00\x01\xff", 3)} << QByteArray("{\"result\":[[0,1,255]]}");
    QTest::newRow("stream that follows")
        << QList<Value>{StreamRef{0}} << QByteArray("{\"result\":[{\"stream\":0}]}");
}

void TestProtocol::answersAreByteExact()
{
    QFETCH(QList<Value>, values);
    QFETCH(QByteArray, answer);
    QCOMPARE(Protocol::resultMessage(values), answer);
    // Decoding each produced answer must give a result with the very values encoded, which keeps
    // encoder and decoder inverse for every row.
    const Answer decoded = Protocol::decodeAnswer(answer);
    QCOMPARE(kindName(decoded.kind), u"result"_s);
    QVERIFY(decoded.values == values);
    // Quotes inside the error text are JSON-escaped as backslash-quote.
    QCOMPARE(Protocol::errorMessage(u"Bestand \"x\" niet gevonden"_s),
             QByteArray("{\"error\":\"Bestand \\\"x\\\" niet gevonden\"}"));
}

void TestProtocol::decodeAnswer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("server error") << QByteArray("{\"error\":\"No such project\"}") << u"server error"_s
                                  << u"No such project"_s;
    // Keys beside result are accepted. An empty text column means the row checks the kind only.
    QTest::newRow("extra keys beside result")
        << QByteArray("{\"result\":[1],\"x\":2}") << u"result"_s << QString();
    QTest::newRow("empty") << QByteArray() << u"malformed"_s << QString();
    QTest::newRow("cut off") << QByteArray("{\"result\":[1,") << u"malformed"_s << QString();
    QTest::newRow("array at the top") << QByteArray("[1]") << u"malformed"_s << QString();
    QTest::newRow("result not an array") << QByteArray("{\"result\":{}}") << u"malformed"_s << QString();
    QTest::newRow("error not a text") << QByteArray("{\"error\":5}") << u"malformed"_s << QString();
    // Each remaining row breaks one rule for result values: numbers must be whole, bytes must lie
    // in 0 to 255, objects must be streams, and booleans are not accepted.
    QTest::newRow("fraction") << QByteArray("{\"result\":[1.5]}") << u"malformed"_s << QString();
    QTest::newRow("byte out of range") << QByteArray("{\"result\":[[1,256]]}") << u"malformed"_s << QString();
    QTest::newRow("negative byte") << QByteArray("{\"result\":[[-1]]}") << u"malformed"_s << QString();
    QTest::newRow("object that is no stream")
        << QByteArray("{\"result\":[{\"x\":1}]}") << u"malformed"_s << QString();
    QTest::newRow("boolean") << QByteArray("{\"result\":[true]}") << u"malformed"_s << QString();
    // 1e300 is valid JSON but far beyond a 64-bit integer, so the answer counts as malformed.
    QTest::newRow("huge number") << QByteArray("{\"result\":[1e300]}") << u"malformed"_s << QString();
}

void TestProtocol::decodeAnswer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    const Answer answer = Protocol::decodeAnswer(bytes);
    QCOMPARE(kindName(answer.kind), kind);
    if (!text.isEmpty())
        QCOMPARE(answer.text, text);
    // A malformed answer must always carry a non-empty reason, whatever the row expects.
    if (answer.kind == Answer::Kind::Malformed)
        QVERIFY(!answer.text.isEmpty());
}

void TestProtocol::frameHeaderIsFourBytesBigEndian()
{
    // The header holds the length as four big-endian bytes, so 258 (0x102) is 00 00 01 02.
    // frameLength reads the same order back, so 01 00 00 00 is 2^24 = 16777216.
    QCOMPARE(Protocol::frameHeader(258), QByteArray("\x00\x00\x01\x02", 4));
    QCOMPARE(Protocol::frameHeader(0), QByteArray(4, '\0'));
    QCOMPARE(Protocol::frameLength(QByteArray("\x01\x00\x00\x00", 4)), quint32(16777216));
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_Protocol.moc"
