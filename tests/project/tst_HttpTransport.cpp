/*
 * Tests TServerMethods1Client over the transports of remote::Connection: HTTP throughout, with TCP
 * as well in answersNotAsAsked. Most tests run against SimulatedServer, whose faults() switches
 * change how it answers and whose store() and calls() show what reached it. Others point the
 * connection at CannedHttpServer, which replies with fixed bytes, to see how the client handles
 * answers a server of this protocol would not give. A failure shows up either as a thrown Error,
 * turned into text by failureOf, or as a stream that ends in an error, read by readOutcome.
 */
#include "project/sync/TServerMethods1Client.h"

#include "tests/support/LogRecorder.h"
#include "tests/support/SimulatedServer.h"

#include "remote/CommandError.h"
#include "remote/ServerError.h"
#include "remote/TransportError.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using projectsync::TServerMethods1Client;
using Group = ProjectStore::Group;

namespace {

// A server on loopback that answers every request with the same bytes, as a hostile or foreign
// server might: it can close the connection after them, or let them drip out byte by byte.
class CannedHttpServer : public QObject
{
public:
    // Port 0 lets the system choose a free loopback port, which port() reads back. Each accepted
    // socket is given this object as parent, so it is deleted with the server, and each of its
    // readyRead signals runs serve on it.
    explicit CannedHttpServer(QByteArray answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    // When set, the server disconnects once the whole answer is written, so a body sent without a
    // length ends at the close.
    void setCloseAfter(bool close) { m_close = close; }
    // Above zero, the answer goes out one byte per timer tick of this many milliseconds instead of
    // all at once.
    void setDripMs(int ms) { m_dripMs = ms; }
    // Closes every connection as soon as a request has arrived, without a byte of answer.
    void setSilentClose(bool close) { m_silentClose = close; }
    // Answers the first request of a connection, kept alive, and closes it at the second unanswered,
    // as a server does that drops an idle connection just as the next request comes.
    void setDropSecond(bool drop) { m_dropSecond = drop; }
    quint16 port() const { return m_server.serverPort(); }
    // Counts complete requests, including those closed without an answer.
    int requests() const { return m_requests; }

private:
    // Collects a socket's bytes until a whole request is there: the headers up to the blank line,
    // then Content-Length body bytes. For example, headers whose blank line starts at offset 100
    // plus "Content-Length: 8" need 100 + 4 + 8 = 112 bytes; with fewer, serve returns and waits
    // for the next readyRead.
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The header name is searched in a lower-cased copy, so any capitalisation matches, and it
        // counts only if it comes before the blank line. The 15 is the length of
        // "content-length:", and the value runs up to the next CR.
        const qsizetype lengthAt = buffer.toLower().indexOf("content-length:");
        const qint64 length = lengthAt >= 0 && lengthAt < end
                                  ? buffer.mid(lengthAt + 15, buffer.indexOf('\r', lengthAt) - lengthAt - 15)
                                        .trimmed()
                                        .toLongLong()
                                  : 0;
        if (buffer.size() < end + 4 + length)
            return;
        // The whole buffer is cleared, so the bytes of a further request sent in the same read are
        // dropped.
        buffer.clear();
        ++m_requests;
        // Because of the short-circuit, the per-socket count grows only when dropSecond is set. It
        // reaches 2 on a connection's second request, which is closed unanswered.
        if (m_silentClose || (m_dropSecond && ++m_perConnection[socket] == 2)) {
            socket->close();
            return;
        }
        if (m_dripMs > 0) {
            // The timer is a child of the socket, so it goes away with it. The shared counter lets
            // each tick send the next byte. Nothing closes the socket in this mode, so the
            // client's own deadline has to end the call.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, sent] {
                if (*sent < m_answer.size())
                    socket->write(m_answer.mid((*sent)++, 1));
            });
            timer->start(m_dripMs);
            return;
        }
        socket->write(m_answer);
        if (m_close)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_answer;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    bool m_close = false;
    bool m_silentClose = false;
    bool m_dropSecond = false;
    QHash<QTcpSocket *, int> m_perConnection;
    int m_dripMs = 0;
    int m_requests = 0;
};

// "<null>" marks a null stream, which is how an absent file comes back, unlike an empty file's
// empty bytes.
QByteArray readAll(remote::StreamPtr &stream)
{
    return stream ? stream->readAll() : QByteArray("<null>");
}

// Reads a stream to its end: its bytes, or the error that ended it.
QString readOutcome(remote::StreamPtr &stream)
{
    if (!stream)
        return u"<null>"_s;
    QByteArray bytes;
    char block[4096];
    // Reads block by block until read gives 0, the end, or a negative count, an error. The bytes
    // are decoded as Latin-1, which turns each byte into one character.
    for (;;) {
        const qint64 got = stream->read(block, sizeof block);
        if (got < 0)
            return u"error: "_s + stream->errorString();
        if (got == 0)
            return QString::fromLatin1(bytes);
        bytes.append(block, got);
    }
}

// Sets up the connection to reach a loopback port over plain http. The timeout is in milliseconds;
// the deadline test lowers it to 300.
void pointAt(remote::Connection &connection, quint16 port, int timeoutMs = 5000)
{
    connection.setParam(u"HostName"_s, u"127.0.0.1"_s);
    connection.setParam(u"Port"_s, QString::number(port));
    connection.setParam(u"CommunicationProtocol"_s, u"http"_s);
    connection.setParam(u"DatasnapContext"_s, u"datasnap/"_s);
    connection.setParam(u"BufferKBSize"_s, u"1000"_s);
    connection.setParam(u"CommunicationTimeout"_s, QString::number(timeoutMs));
}

// Builds a full HTTP/1.1 response whose Content-Length matches the body, and each field must end
// with its own CRLF. Example: ("404 Not Found", "", "no such path") gives the status line,
// "Content-Length: 12", a blank line and the 12 body bytes.
QByteArray answer(const QByteArray &status, const QByteArray &fields, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\n" + fields + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// The text of whatever a call threw.
template <typename Call> QString failureOf(Call call)
{
    // Only Error and types derived from it are caught, so any other exception goes on up. A call
    // that returns normally gives "no error".
    try {
        call();
    } catch (const Error &error) {
        return error.message();
    }
    return u"no error"_s;
}

} // namespace

class TestHttpTransport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void streamResultForms_data();
    void streamResultForms();
    void streamInputForms_data();
    void streamInputForms();
    void answersNotAsAsked_data();
    void answersNotAsAsked();
    void foreignAnswers_data();
    void foreignAnswers();
    void foreignStreams_data();
    void foreignStreams();
    void aDrippingServerMeetsTheDeadline();
    void aPushTheServerClosesOnIsNotSentAgain();
    void aDroppedKeptConnectionRepeatsOnlyReads();
    void sessionsCarryOnAndRenewOnce();
    void signIn_data();
    void signIn();

private:
    std::unique_ptr<SimulatedServer> m_sim;
};

// Runs before each test function, so every test gets a fresh server. P1 holds file 1, which
// FileVersion reports as 5, an empty file 2 and a 200000-byte file 3; file 4 is absent.
void TestHttpTransport::init()
{
    m_sim = std::make_unique<SimulatedServer>();
    QVERIFY(m_sim->listening());
    m_sim->store().putProjectFile(u"P1"_s, 1, "members", 5);
    m_sim->store().putProjectFile(u"P1"_s, 2, QByteArray(), 1);
    m_sim->store().putProjectFile(u"P1"_s, 3, QByteArray(200000, '\xff'), 1);
}

void TestHttpTransport::streamResultForms_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArray>("rawType");
    QTest::addColumn<int>("fileNr");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray big(200000, '\xff');
    for (const bool json : {false, true}) {
        const char *form = json ? "json" : "raw";
        for (const QByteArray &type : {QByteArray("application/octet-stream"),
                                       QByteArray("text/plain; charset=utf-8"), QByteArray()}) {
            // JSON byte arrays are tried only under application/octet-stream. The raw body is
            // tried under that type, a text type and no type at all, each with a normal, empty,
            // large and absent file.
            if (json && type != "application/octet-stream")
                continue;
            const QByteArray label = form + QByteArray(" ") + (type.isEmpty() ? "no type" : type);
            QTest::newRow((label + ", file").constData()) << json << type << 1 << QByteArray("members");
            QTest::newRow((label + ", empty file").constData()) << json << type << 2 << QByteArray();
            QTest::newRow((label + ", large file").constData()) << json << type << 3 << big;
            QTest::newRow((label + ", absent file").constData()) << json << type << 4 << QByteArray("<null>");
        }
    }
}

void TestHttpTransport::streamResultForms()
{
    QFETCH(bool, json);
    QFETCH(QByteArray, rawType);
    QFETCH(int, fileNr);
    QFETCH(QByteArray, expected);
    m_sim->faults().byteArrays = json;
    m_sim->faults().rawType = rawType;
    remote::Connection connection;
    m_sim->configure(connection, true);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    // Each file is fetched twice on the same connection, so a form that left bytes unread or upset
    // the connection shows on the second round.
    for (int round = 0; round < 2; ++round) {
        remote::StreamPtr stream = proxy.GetFile(u"P1"_s, fileNr);
        QCOMPARE(readAll(stream), expected);
    }
    // The connection carries on after every form.
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
}

void TestHttpTransport::streamInputForms_data()
{
    QTest::addColumn<bool>("jsonOnly");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("logged");
    // A refused form reaches no method; each file is stored once.
    QTest::newRow("raw only") << false << 3 << u"takes stream inputs as the raw body"_s;
    QTest::newRow("JSON only") << true << 3 << u"takes stream inputs as JSON byte arrays"_s;
}

void TestHttpTransport::streamInputForms()
{
    QFETCH(bool, jsonOnly);
    QFETCH(int, calls);
    QFETCH(QString, logged);
    // The simulated server accepts stream inputs in one form only, so the client has to find that
    // form. It must log the form it settled on exactly once across the three puts.
    m_sim->faults().jsonInputs = jsonOnly;
    LogRecorder log;
    remote::Connection connection;
    m_sim->configure(connection, true);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    // The content holds a NUL and a 0xff byte, so a form that treated the body as text or stopped
    // at NUL would store it wrong.
    QByteArray content("new settings\n\x00\xff", 15);
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    proxy.PutFile(u"P1"_s, 0, &file);
    // Each put reads the buffer to its end, so it is rewound before the next one.
    file.seek(0);
    proxy.PutFileMobiel(u"P1"_s, u"iPad"_s, 5, &file);
    file.seek(0);
    proxy.PutFileTouch(u"P1"_s, u"Hal"_s, 15, &file);

    QCOMPARE(m_sim->calls().size(), calls);
    QCOMPARE(m_sim->store().projectFile(u"P1"_s, 0).has_value(), true);
    QFile stored(*m_sim->store().projectFile(u"P1"_s, 0));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), content);
    QFile touch(*m_sim->store().configurationFile(u"P1"_s, Group::Touch, u"Hal"_s, 15));
    QVERIFY(touch.open(QIODevice::ReadOnly));
    QCOMPARE(touch.readAll(), content);
    QCOMPARE(m_sim->store().fileVersion(u"P1"_s, 0), 1);
    const QStringList forms = log.messages().filter(u"takes stream inputs"_s);
    QCOMPARE(forms.size(), 1);
    QVERIFY2(forms[0].contains(logged), qPrintable(forms[0]));
}

void TestHttpTransport::answersNotAsAsked_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QString>("expected");
    struct Case
    {
        const char *name;
        QString method;
        QByteArray given;
        QString expected;
    };
    // Each case puts one wrong answer on one method. The expected text is a part that must appear
    // in the error, and every case runs over both tcp and http.
    const Case cases[] = {
        {"two values for one", u"FileVersion"_s, QByteArray(R"({"result":[1,2]})"),
         u"TServerMethods1.FileVersion answered 2 values"_s},
        {"no value", u"FileVersion"_s, QByteArray(R"({"result":[]})"),
         u"TServerMethods1.FileVersion answered 0 values"_s},
        {"text for an integer", u"FileVersion"_s, QByteArray(R"({"result":["5"]})"),
         u"TServerMethods1.FileVersion answered a text for parameter 2"_s},
        {"integer beyond 32 bits", u"FileVersion"_s, QByteArray(R"({"result":[4294967296]})"),
         u"beyond a 32-bit integer"_s},
        {"below 32 bits", u"GetMobiel"_s, QByteArray(R"({"result":[-2147483649]})"),
         u"beyond a 32-bit integer"_s},
        {"number for a text", u"GetProjects"_s, QByteArray(R"({"result":[7]})"),
         u"TServerMethods1.GetProjects answered a number for parameter 0"_s},
        {"fraction", u"FileVersion"_s, QByteArray(R"({"result":[1.5]})"), u"not whole"_s},
        {"error with status 200", u"FileVersion"_s, QByteArray(R"({"error":"Project P1 is locked"})"),
         u"Project P1 is locked"_s},
        {"no result", u"FileVersion"_s, QByteArray(R"({"outcome":[1]})"),
         u"neither a \"result\" array nor an \"error\""_s},
        {"text for a stream", u"GetFile"_s, QByteArray(R"({"result":["members"]})"),
         u"TServerMethods1.GetFile answered a text for parameter 2"_s},
        {"name too long", u"GetProjects"_s, QByteArray(R"({"result":[")" + QByteArray(70000, 'a') + R"("]})"),
         u"more than the 65536 a text may have"_s},
    };
    for (const bool http : {false, true}) {
        for (const Case &c : cases)
            QTest::addRow("%s, %s", http ? "http" : "tcp", c.name)
                << http << c.method << c.given << c.expected;
    }
}

void TestHttpTransport::answersNotAsAsked()
{
    QFETCH(bool, http);
    QFETCH(QString, method);
    QFETCH(QByteArray, given);
    QFETCH(QString, expected);
    m_sim->faults().answers.insert(method, given);
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    // The method is picked by name, so that each case reaches a method with the kind of result it
    // is about: a number, a text or a stream.
    const QString message = failureOf([&] {
        if (method == u"FileVersion"_s)
            proxy.FileVersion(u"P1"_s, 1);
        else if (method == u"GetMobiel"_s)
            proxy.GetMobiel(u"P1"_s);
        else if (method == u"GetFile"_s)
            proxy.GetFile(u"P1"_s, 1);
        else
            proxy.GetProjects();
    });
    QVERIFY2(message.contains(expected), qPrintable(message.left(300)));
    // The message stays under 2000 characters even when the answer held a 70000-character text.
    QVERIFY(message.size() < 2000);
    // The connection serves the next call.
    m_sim->faults().answers.clear();
    // With the fault cleared, the same proxy and connection must answer normally again.
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
}

void TestHttpTransport::foreignAnswers_data()
{
    QTest::addColumn<QByteArray>("canned");
    QTest::addColumn<QStringList>("expected");
    // Each row is a whole response and the parts its error must contain. These include the status
    // and content type, and the body with control characters escaped as \n and \x1b. They also
    // name the connection parameters to set when the server asks for a sign-in or redirects.
    QTest::newRow("proxy page 502") << answer("502 Bad Gateway", "Content-Type: text/html\r\n",
                                              "<html><body>\n\x1b[31mupstream down</body></html>")
                                    << QStringList{u"TServerMethods1.FileVersion"_s,
                                                   u"HTTP 502 Bad Gateway"_s, u"text/html"_s,
                                                   u"<html><body>\\n\\x1b[31mupstream"_s};
    QTest::newRow("404") << answer("404 Not Found", "", "no such path")
                         << QStringList{u"HTTP 404 Not Found"_s, u"no content type"_s, u"no such path"_s};
    QTest::newRow("500 without error")
        << answer("500 Internal Server Error", "Content-Type: text/plain\r\n", "")
        << QStringList{u"HTTP 500"_s, u"(no body)"_s};
    QTest::newRow("500 with error") << answer("500 Internal Server Error",
                                              "Content-Type: application/json\r\n",
                                              R"({"error":"Disk full"})")
                                    << QStringList{u"Disk full"_s};
    QTest::newRow("long error is cut")
        << answer("500 Internal Server Error", "", R"({"error":")" + QByteArray(100000, 'e') + R"("})")
        << QStringList{u"eeee... (cut)"_s};
    QTest::newRow("401") << answer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n", "")
                         << QStringList{u"wants a user name and password"_s, u"DSAuthUser"_s,
                                        u"DSAuthPassword"_s};
    QTest::newRow("redirect") << answer("302 Found", "Location: http://elsewhere.invalid/\r\n", "")
                              << QStringList{u"redirects"_s, u"elsewhere.invalid"_s, u"HTTPHost"_s};
    QTest::newRow("HTML with 200") << answer("200 OK", "Content-Type: text/html\r\n", "<html>login</html>")
                                   << QStringList{u"not the protocol's JSON"_s, u"HTTP 200"_s, u"text/html"_s,
                                                  u"<html>login</html>"_s};
    QTest::newRow("no HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n")
                             << QStringList{u"does not start with an HTTP/1.x status line"_s};
    // Content-Length promises 40 bytes, but fewer arrive before the server closes.
    QTest::newRow("JSON cut short") << QByteArray(
                                           "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"result\":[")
                                    << QStringList{u"broke off"_s};
    // A 17 MiB JSON answer must be refused, both when Content-Length announces it and, on the next
    // row, when only the close ends the body.
    QTest::newRow("JSON over the limit")
        << answer("200 OK", "", R"({"result":[")" + QByteArray(17 * 1024 * 1024, 'a') + R"("]})")
        << QStringList{u"larger than"_s};
    QTest::newRow("JSON without length over the limit")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"result\":[\"" +
                      QByteArray(17 * 1024 * 1024, 'a'))
        << QStringList{u"longer than"_s};
    // A Content-Length too large for a 64-bit integer is rejected rather than read.
    QTest::newRow("bad length") << QByteArray(
                                       "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n")
                                << QStringList{u"is no length"_s};
}

void TestHttpTransport::foreignAnswers()
{
    QFETCH(QByteArray, canned);
    QFETCH(QStringList, expected);
    CannedHttpServer server(canned);
    // Closing after the answer is what ends the rows whose body has no length.
    server.setCloseAfter(true);
    remote::Connection connection;
    pointAt(connection, server.port());
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    const QString message = failureOf([&] { proxy.FileVersion(u"P1"_s, 1); });
    for (const QString &part : expected)
        QVERIFY2(message.contains(part), qPrintable(message.left(400)));
    QVERIFY2(message.size() < 2000, qPrintable(QString::number(message.size())));
}

void TestHttpTransport::foreignStreams_data()
{
    QTest::addColumn<QByteArray>("canned");
    QTest::addColumn<QString>("expected");
    // Rows for GetFile: streams sent chunked, with chunk extensions and trailers, by length, or as
    // a JSON byte array. The expected text is the file content, "<null>", or part of an error.
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "3;ext=1\r\nmem\r\n4\r\nbers\r\n0\r\nX-Trailer: 1\r\n\r\n")
                             << u"members"_s;
    // Without the final zero-size chunk the stream must end in an error, not look complete.
    QTest::newRow("chunked, cut before the last chunk")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nmem\r\n4\r\nbers\r\n")
        << u"error: "_s;
    // A chunk size too large for 64 bits must end the stream in an error.
    QTest::newRow("chunk size overflows")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                      "chunked\r\n\r\n3\r\nmem\r\nFFFFFFFFFFFFFFFFFFFF\r\nbers")
        << u"error: "_s;
    QTest::newRow("chunk size no number")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nmem\r\n0\r\n\r\n")
        << u"chunk size"_s;
    // The chunk declares 3 bytes but carries 7 before its CRLF.
    QTest::newRow("chunk longer than its size")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nmembers\r\n0\r\n\r\n")
        << u"longer than its size"_s;
    QTest::newRow("length, cut short")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100\r\n\r\nmem")
        << u"error: "_s;
    // Spaces and a line break inside the JSON must be accepted.
    QTest::newRow("JSON bytes") << answer("200 OK", "Content-Type: application/json\r\n",
                                          "{ \"result\" : [ [109, 101,109 ,98,101,114,115] ] }\n")
                                << u"members"_s;
    QTest::newRow("JSON bytes, no type") << answer("200 OK", "", R"({"result":[[109,101]]})") << u"me"_s;
    // An element above 255, one written with a leading zero or a negative one is refused as "no
    // byte".
    QTest::newRow("JSON bytes, element no byte")
        << answer("200 OK", "Content-Type: application/json\r\n", R"({"result":[[109,256]]})")
        << u"no byte"_s;
    QTest::newRow("JSON bytes, leading zero")
        << answer("200 OK", "Content-Type: application/json\r\n", R"({"result":[[109,01]]})") << u"no byte"_s;
    QTest::newRow("JSON bytes, negative")
        << answer("200 OK", "Content-Type: application/json\r\n", R"({"result":[[109,-1]]})") << u"no byte"_s;
    // A second value after the stream array is refused.
    QTest::newRow("JSON bytes, second value")
        << answer("200 OK", "Content-Type: application/json\r\n", R"({"result":[[109],5]})")
        << u"more than the stream"_s;
    QTest::newRow("JSON bytes, cut short")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 99\r\n\r\n"
                      "{\"result\":[[109,101")
        << u"error: "_s;
    // A JSON null comes back as a null stream, like an absent file.
    QTest::newRow("JSON null stream")
        << answer("200 OK", "Content-Type: application/json\r\n", R"({"result":[null]})") << u"<null>"_s;
}

void TestHttpTransport::foreignStreams()
{
    QFETCH(QByteArray, canned);
    QFETCH(QString, expected);
    CannedHttpServer server(canned);
    server.setCloseAfter(true);
    remote::Connection connection;
    pointAt(connection, server.port());
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    QString outcome;
    try {
        remote::StreamPtr stream = proxy.GetFile(u"P1"_s, 1);
        outcome = readOutcome(stream);
    } catch (const Error &error) {
        outcome = u"error: "_s + error.message();
    }
    // A failure must never pass for the file: it is an error, and says what went wrong.
    if (expected.startsWith(u"error"_s) ||
        !QStringList{u"members"_s, u"me"_s, u"<null>"_s}.contains(expected))
        QVERIFY2(outcome.startsWith(u"error: "_s) &&
                     outcome.contains(expected.mid(expected.startsWith(u"error"_s) ? 7 : 0)),
                 qPrintable(outcome.left(300)));
    else
        QCOMPARE(outcome, expected);
}

// The answer is well formed but arrives at one byte per 20 ms. At over 2000 bytes that takes more
// than 40 s against a 300 ms timeout, so the deadline must cover the whole answer, not each byte.
// The 5000 ms bound shows the call gives up in time.
void TestHttpTransport::aDrippingServerMeetsTheDeadline()
{
    CannedHttpServer server(answer("200 OK", "", R"({"result":[5]})" + QByteArray(2000, ' ')));
    server.setDripMs(20);
    remote::Connection connection;
    pointAt(connection, server.port(), 300);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    QElapsedTimer clock;
    clock.start();
    const QString message = failureOf([&] { proxy.FileVersion(u"P1"_s, 1); });
    QVERIFY2(message.contains(u"deadline"_s), qPrintable(message));
    QVERIFY(clock.elapsed() < 5000);
}

void TestHttpTransport::aPushTheServerClosesOnIsNotSentAgain()
{
    // The server closes as soon as the PutFile request is complete, without an answer. A push may
    // already have taken effect, so the client must report it and not send it again. QTRY waits up
    // to 500 ms for the one request, then a further 100 ms shows no second request arrives.
    CannedHttpServer server(QByteArray{});
    server.setSilentClose(true);
    remote::Connection connection;
    pointAt(connection, server.port());
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    QBuffer content;
    content.setData("settings");
    content.open(QIODevice::ReadOnly);
    const QString message = failureOf([&] { proxy.PutFile(u"P1"_s, 0, &content); });
    QVERIFY2(message.contains(u"without answering"_s) && message.contains(u"not sent again"_s),
             qPrintable(message));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 1, 500);
    QTest::qWait(100);
    QCOMPARE(server.requests(), 1);
}

void TestHttpTransport::aDroppedKeptConnectionRepeatsOnlyReads()
{
    CannedHttpServer server(answer("200 OK", "Content-Type: application/json\r\n", R"({"result":[5]})"));
    // The first read is answered on a kept connection. The second read is dropped there and sent
    // again on a new connection, which makes 3 requests. The PutFile is then the second request of
    // that new connection: it is dropped and, being a write, not sent again, which makes 4.
    server.setDropSecond(true);
    remote::Connection connection;
    pointAt(connection, server.port());
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
    // Nothing was asked of the dropped connection yet: the read goes once more on a new one.
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
    QCOMPARE(server.requests(), 3);

    QBuffer content;
    content.setData("settings");
    content.open(QIODevice::ReadOnly);
    const QString message = failureOf([&] { proxy.PutFile(u"P1"_s, 0, &content); });
    QVERIFY2(message.contains(u"not sent again"_s), qPrintable(message));
    QCOMPARE(server.requests(), 4);
}

void TestHttpTransport::sessionsCarryOnAndRenewOnce()
{
    // With sessions on, three calls share one session. After each sessionEpoch bump the next call
    // starts exactly one new session and still succeeds. The PutFile after a bump reaches its
    // method only once, so renewing a session does not run the write twice.
    m_sim->faults().sessions = true;
    remote::Connection connection;
    m_sim->configure(connection, true);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
    QCOMPARE(proxy.GetProjects(), u"P1"_s);
    remote::StreamPtr stream = proxy.GetFile(u"P1"_s, 1);
    QCOMPARE(readAll(stream), QByteArray("members"));
    QCOMPARE(m_sim->server().sessionsStarted(), 1);

    ++m_sim->faults().sessionEpoch;
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
    QCOMPARE(m_sim->server().sessionsStarted(), 2);
    QBuffer content;
    content.setData("x");
    content.open(QIODevice::ReadOnly);
    ++m_sim->faults().sessionEpoch;
    proxy.PutFile(u"P1"_s, 4, &content);
    QCOMPARE(m_sim->server().sessionsStarted(), 3);
    QCOMPARE(m_sim->calls().filter(u"PutFile P1, 4"_s).size(), 1);
}

void TestHttpTransport::signIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    // An empty expected text means the call must succeed; the other rows give a wrong password and
    // no sign-in at all.
    QTest::newRow("right") << u"anna"_s << u"geheim:42"_s << QString();
    QTest::newRow("wrong password") << u"anna"_s << u"raden-99"_s << u"refused the user name \"anna\""_s;
    QTest::newRow("missing") << QString() << QString() << u"wants a user name and password"_s;
}

void TestHttpTransport::signIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    m_sim->faults().authUser = u"anna"_s;
    m_sim->faults().authPassword = u"geheim:42"_s;
    LogRecorder log;
    remote::Connection connection;
    m_sim->configure(connection, true);
    connection.setParam(u"DSAuthUser"_s, user);
    connection.setParam(u"DSAuthPassword"_s, password);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    // A failing QCOMPARE inside the lambda returns from the lambda only, but the test is still
    // marked failed.
    const QString message = failureOf([&] { QCOMPARE(proxy.GetProjects(), u"P1"_s); });
    if (expected.isEmpty()) {
        QCOMPARE(message, u"no error"_s);
        return;
    }
    QVERIFY2(message.contains(expected), qPrintable(message));
    // A failure must name the DSAuthUser and DSAuthPassword parameters to set. Neither the message
    // nor any logged line may contain a password, right or wrong.
    QVERIFY2(message.contains(u"DSAuthUser"_s) && message.contains(u"DSAuthPassword"_s), qPrintable(message));
    QVERIFY(!message.contains(u"raden"_s) && !message.contains(u"geheim"_s));
    for (const QString &line : log.messages())
        QVERIFY(!line.contains(u"raden"_s) && !line.contains(u"geheim"_s));
}

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_HttpTransport.moc"
