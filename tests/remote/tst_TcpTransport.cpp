#include "tests/support/SimulatedServer.h"

#include "remote/Connection.h"
#include "remote/Protocol.h"
#include "remote/TransportError.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using remote::Protocol;

namespace {

// What a peer on the TCP port does once a client has connected and sent its first bytes.
enum class PeerKind
{
    Silent,          // takes the connection and says nothing
    RandomBytes,     // answers with noise
    HttpError,       // answers like an HTTP server that did not understand the request
    HtmlPage,        // answers with a page, as a web server does to what it takes for HTTP/0.9
    ClosesAtOnce,    // hangs up without a word
    HalfGreeting,    // starts a greeting and stops
    OversizedAnswer, // greets, then answers a call with a frame length far beyond the limit
    DrippingAnswer,  // greets, then sends an answer one byte at a time, never falling silent for long
    DrippingStream,  // greets, answers with a stream and sends its bytes one at a time
};

// A peer on loopback that behaves as told, for the cases the simulated server never shows.
class ScriptedPeer : public QObject
{
public:
    explicit ScriptedPeer(PeerKind kind) : m_kind(kind)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }

    quint16 port() const { return m_server.serverPort(); }

private:
    void answer(QTcpSocket *socket)
    {
        socket->readAll();
        ++m_reads;
        switch (m_kind) {
        case PeerKind::Silent:
            return;
        case PeerKind::RandomBytes: {
            QByteArray noise(64, Qt::Uninitialized);
            for (char &byte : noise)
                byte = char(QRandomGenerator::global()->bounded(256));
            // Never a small frame length by chance, which would read as a frame still to come.
            noise[0] = char(0xA5);
            socket->write(noise);
            return;
        }
        case PeerKind::HttpError:
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        case PeerKind::HtmlPage:
            socket->write(
                "<!DOCTYPE HTML>\n<html lang=\"en\">\n<head><title>Error response</title></head>\n");
            socket->disconnectFromHost();
            return;
        case PeerKind::ClosesAtOnce:
            socket->disconnectFromHost();
            return;
        case PeerKind::HalfGreeting:
            socket->write(Protocol::greetingFrame().left(10));
            return;
        default:
            break;
        }
        if (m_reads == 1) {
            socket->write(Protocol::greetingFrame());
            return;
        }
        if (m_kind == PeerKind::OversizedAnswer) {
            socket->write(Protocol::frameHeader(0xFFFFFFF0u));
            return;
        }
        QByteArray message =
            Protocol::resultMessage({m_kind == PeerKind::DrippingStream ? remote::Value{remote::StreamRef{0}}
                                                                        : remote::Value{qint64(7)}});
        QByteArray bytes = Protocol::frameHeader(quint32(message.size())) + message;
        if (m_kind == PeerKind::DrippingStream) {
            socket->write(bytes);
            bytes = Protocol::frameHeader(100000) + QByteArray(100000, 'x');
        }
        drip(socket, bytes);
    }

    void drip(QTcpSocket *socket, QByteArray bytes)
    {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, bytes, timer]() mutable {
            if (bytes.isEmpty()) {
                timer->stop();
                return;
            }
            socket->write(bytes.left(1));
            bytes.remove(0, 1);
        });
        timer->start(100);
    }

    PeerKind m_kind;
    QTcpServer m_server;
    int m_reads = 0;
};

void configure(remote::Connection &connection, quint16 port)
{
    connection.setParam(u"HostName"_s, u"127.0.0.1"_s);
    connection.setParam(u"Port"_s, QString::number(port));
    connection.setParam(u"CommunicationProtocol"_s, u"tcp/ip"_s);
    connection.setParam(u"BufferKBSize"_s, u"1000"_s);
    connection.setParam(u"CommunicationTimeout"_s, u"5000"_s);
}

// Runs FileVersion("P1", 1) or, with a stream, GetFile("P1", 1) read to its end.
void call(remote::Connection &connection, bool stream)
{
    auto command = connection.createCommand();
    command->setCommandType(remote::Command::kServerMethodType);
    command->setText(stream ? u"TServerMethods1.GetFile"_s : u"TServerMethods1.FileVersion"_s);
    command->prepare(
        {{remote::DataType::Text, remote::Direction::Input},
         {remote::DataType::Integer, remote::Direction::Input},
         {stream ? remote::DataType::Stream : remote::DataType::Integer, remote::Direction::Result}});
    command->parameter(0).setText(u"P1"_s);
    command->parameter(1).setInteger(1);
    command->executeUpdate();
    if (!stream)
        return;
    remote::StreamPtr body = command->parameter(2).stream(false);
    if (body && body->readAll().size() != 100000)
        throw remote::TransportError(body->errorString());
}

} // namespace

// The TCP transport against peers that do not speak its format, and against peers that speak it
// badly: each is refused quickly, with a message that says what to do instead.
class TestTcpTransport : public QObject
{
    Q_OBJECT
private slots:
    void greetingFrameIsSmallAndRecognised();
    void foreignPeersAreRefusedWithinSeconds_data();
    void foreignPeersAreRefusedWithinSeconds();
    void theSimulatedServerGreets();
    void answersThatBreakTheLimitsFailAtOnce_data();
    void answersThatBreakTheLimitsFailAtOnce();
};

void TestTcpTransport::greetingFrameIsSmallAndRecognised()
{
    const QByteArray frame = Protocol::greetingFrame();
    // As docs/remote-tcp.md shows it.
    QCOMPARE(
        frame,
        QByteArray("\x00\x00\x00\x34{\"greeting\":\"Norvex remote methods\",\"version\":1}\r\n\r\n", 56));
    QCOMPARE(Protocol::frameLength(frame), quint32(frame.size() - Protocol::kFrameHeaderSize));
    QVERIFY(Protocol::frameLength(frame) <= Protocol::kMaxGreetingFrame);
    QVERIFY(frame.endsWith("\r\n\r\n"));
    QVERIFY(Protocol::isGreeting(frame.mid(Protocol::kFrameHeaderSize)));
    QVERIFY(!Protocol::isGreeting(R"({"greeting":"Norvex remote methods","version":2})"));
    QVERIFY(!Protocol::isGreeting(R"({"result":[]})"));
    QVERIFY(!Protocol::isGreeting("HTTP/1.1 400 Bad Request\r\n\r\n"));
    QVERIFY(!Protocol::isGreeting(QByteArray(1000, ' ')));
}

void TestTcpTransport::foreignPeersAreRefusedWithinSeconds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("the simulated server's HTTP port") << -1 << u"it answered like an HTTP server"_s;
    QTest::newRow("an HTTP server") << int(PeerKind::HttpError)
                                    << u"it answered like an HTTP server (\"HTTP/1.1 400 Bad Request\")"_s;
    QTest::newRow("a web server's page")
        << int(PeerKind::HtmlPage) << u"it answered like an HTTP server (\"<!DOCTYPE HTML>\")"_s;
    QTest::newRow("a silent port") << int(PeerKind::Silent) << u"it said nothing for 3000 ms"_s;
    QTest::newRow("random bytes") << int(PeerKind::RandomBytes)
                                  << u"bytes that are no greeting of this format (a5 "_s;
    QTest::newRow("hangs up") << int(PeerKind::ClosesAtOnce) << u"it closed the connection without a word"_s;
    QTest::newRow("half a greeting") << int(PeerKind::HalfGreeting) << u"its answer stopped after 10 bytes"_s;
}

void TestTcpTransport::foreignPeersAreRefusedWithinSeconds()
{
    QFETCH(int, kind);
    QFETCH(QString, why);
    SimulatedServer sim;
    ScriptedPeer peer(kind < 0 ? PeerKind::Silent : PeerKind(kind));
    remote::Connection connection;
    configure(connection, kind < 0 ? sim.server().httpPort() : peer.port());
    QElapsedTimer took;
    took.start();
    try {
        connection.open();
        QFAIL("a peer that does not speak the format was taken for one that does");
    } catch (const remote::TransportError &error) {
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        const QString message = error.message();
        QVERIFY2(message.contains(u"does not speak this program's TCP format"_s), qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        QVERIFY2(message.contains(u"--http"_s), qPrintable(message));
        QVERIFY2(message.contains(u"\"HTTPHost\""_s) && message.contains(u"\"HTTPPort\""_s),
                 qPrintable(message));
    }
    QVERIFY(!connection.connected());
    QVERIFY(sim.calls().isEmpty());
}

void TestTcpTransport::theSimulatedServerGreets()
{
    SimulatedServer sim;
    sim.store().putProjectFile(u"P1"_s, 1, "m", 7);
    remote::Connection connection;
    configure(connection, sim.server().tcpPort());
    connection.open();
    QVERIFY(connection.connected());
    call(connection, false);
    QCOMPARE(sim.calls().size(), 1);
}

void TestTcpTransport::answersThatBreakTheLimitsFailAtOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("stream");
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<QString>("why");
    // The announced length alone says it: nothing of the frame is waited for.
    QTest::newRow("oversized frame") << int(PeerKind::OversizedAnswer) << false << 1000
                                     << u"announces 4294967280 bytes, more than an answer may hold"_s;
    // A byte every 100 ms never lets the 800 ms idle timeout strike; the 1500 ms deadline does.
    QTest::newRow("dripping answer") << int(PeerKind::DrippingAnswer) << false << 2500
                                     << u"the answer was not complete after 1500 ms"_s;
    QTest::newRow("dripping stream") << int(PeerKind::DrippingStream) << true << 2500
                                     << u"it came slower than 4 KiB/s after the first 1500 ms"_s;
}

void TestTcpTransport::answersThatBreakTheLimitsFailAtOnce()
{
    QFETCH(int, kind);
    QFETCH(bool, stream);
    QFETCH(int, withinMs);
    QFETCH(QString, why);
    ScriptedPeer peer{PeerKind(kind)};
    remote::Connection connection;
    configure(connection, peer.port());
    connection.setParam(u"CommunicationTimeout"_s, u"800"_s);
    connection.setParam(u"CallTimeout"_s, u"1500"_s);
    connection.open();
    QElapsedTimer took;
    took.start();
    try {
        call(connection, stream);
        QFAIL("the answer was taken");
    } catch (const remote::TransportError &error) {
        QVERIFY2(took.elapsed() < withinMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(error.message().contains(why), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestTcpTransport)
#include "tst_TcpTransport.moc"
