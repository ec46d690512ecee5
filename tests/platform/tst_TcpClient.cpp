/*
 * Tests TcpClient against a TelegramServer simulator that init starts anew on a free local port
 * for every case. connectClient points the client at it, calls Connect and waits until the server
 * counts one client, so each case starts from an open link. The cases check the connected and
 * disconnected signals and the errors Connect raises, the input buffer read through ReadByte,
 * ReadAvailable and ClearInputBuffer, and CheckForDataOnSource, which a limit of -1 makes wait
 * without end unless a WakeSignal is raised. Several cases wait or read on a second thread while
 * the main thread disconnects or raises the signal.
 */
#include "platform/net/TcpClient.h"
#include "platform/net/WakeSignal.h"
#include "tools/norvex-sim/TelegramServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

class TestTcpClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void connectRaisesConnectedBeforeReturning();
    void refusedConnectThrowsWithoutEvents();
    void connectKeepsServingTimersAndDisconnectAbandonsIt();
    void serverCloseIsReportedByConnected();
    void disconnectRaisesDisconnectedOnlyForAnOpenLink();
    void inputBufferTakesWhatArrived();
    void clearingDropsUnreadBytes();
    void unreadBytesEndTheWaitAtOnce();
    void blockedReadFailsWhenTheMainThreadDisconnects();
    void waitForDataEndsAtOnceOnWakeSignal();
    void readAfterServerCloseFailsAndWaitDoesNotSpin();
    void slowReaderKeepsTheBufferToOneChunk();
    void readAvailableTakesEveryBufferedByte();

private:
    // Listening on port 0 lets the system choose a free port; the probe closes when it goes out of
    // scope, leaving a port nothing listens on, so Connect to it is refused.
    std::uint16_t freePort();
    void connectClient(TcpClient &client);

    std::unique_ptr<TelegramServer> m_server;
};

void TestTcpClient::init()
{
    m_server = std::make_unique<TelegramServer>();
    QVERIFY(m_server->listen(0));
}

std::uint16_t TestTcpClient::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void TestTcpClient::connectClient(TcpClient &client)
{
    client.setHost(u"127.0.0.1"_s);
    client.setPort(m_server->port());
    client.Connect();
    // The server learns of the connection through its own events, so the count is polled.
    QTRY_COMPARE(m_server->clientCount(), 1);
}

void TestTcpClient::connectRaisesConnectedBeforeReturning()
{
    TcpClient client;
    bool connectedInside = false;
    // The lambda records Connected() at the moment connected is emitted, so it proves the link is
    // already up then.
    connect(&client, &TcpClient::connected, this, [&] { connectedInside = client.Connected(); });
    connectClient(client);
    QVERIFY(connectedInside);
    QVERIFY(client.Connected());
    // A second Connect on an open link throws.
    QVERIFY_THROWS_EXCEPTION(TcpError, client.Connect());
}

void TestTcpClient::refusedConnectThrowsWithoutEvents()
{
    TcpClient client;
    QSignalSpy connected(&client, &TcpClient::connected);
    QSignalSpy disconnected(&client, &TcpClient::disconnected);
    client.setHost(u"127.0.0.1"_s);
    client.setPort(freePort());
    QVERIFY_THROWS_EXCEPTION(TcpError, client.Connect());
    QVERIFY(!client.Connected());
    QCOMPARE(connected.count(), 0);
    QCOMPARE(disconnected.count(), 0);
}

void TestTcpClient::connectKeepsServingTimersAndDisconnectAbandonsIt()
{
    // A listener that never accepts, with its backlog filled, leaves further connects waiting.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // A backlog of 0 and no accept let pending connects pile up until the backlog is full.
    QCOMPARE(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    std::vector<int> fillers;
    bool full = false;
    for (int i = 0; i < 16 && !full; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        fillers.push_back(filler);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        pollfd wait{filler, POLLOUT, 0};
        // poll returning 0 means the socket did not become writable within 300 ms, so that connect
        // is left pending and the backlog is full.
        full = ::poll(&wait, 1, 300) == 0;
    }
    // Every filler and the listener are closed on any way out, the skip and failed checks
    // included.
    const auto cleanup = qScopeGuard([&] {
        for (const int fd : fillers)
            ::close(fd);
        ::close(listener);
    });
    if (!full)
        QSKIP("this kernel completes connects beyond the backlog");

    TcpClient client;
    client.setHost(u"127.0.0.1"_s);
    client.setPort(ntohs(address.sin_port));
    int ticks = 0;
    QTimer timer;
    // The timer ticks every 50 ms; on the third tick, about 150 ms in, Disconnect is called while
    // Connect is still blocked, so ticks only advance if Connect keeps the event loop running.
    connect(&timer, &QTimer::timeout, this, [&] {
        if (++ticks == 3)
            client.Disconnect();
    });
    timer.start(50);
    QVERIFY_THROWS_EXCEPTION(TcpError, client.Connect());
    // Exactly 3 shows Connect ended on that Disconnect, before any fourth tick.
    QCOMPARE(ticks, 3);
    QVERIFY(!client.Connected());
}

void TestTcpClient::serverCloseIsReportedByConnected()
{
    TcpClient client;
    connectClient(client);
    m_server->closeClients();
    // Connected turns false once the server closes, with no read needed to notice it.
    QTRY_VERIFY(!client.Connected());
}

void TestTcpClient::disconnectRaisesDisconnectedOnlyForAnOpenLink()
{
    TcpClient client;
    QSignalSpy disconnected(&client, &TcpClient::disconnected);
    // On a client that never connected, Disconnect emits nothing; only the first Disconnect of an
    // open link emits, and repeating it stays silent.
    client.Disconnect();
    QCOMPARE(disconnected.count(), 0);
    connectClient(client);
    client.Disconnect();
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(!client.Connected());
    client.Disconnect();
    QCOMPARE(disconnected.count(), 1);
    QTRY_COMPARE(m_server->clientCount(), 0);
    // A closed client connects anew.
    connectClient(client);
    QVERIFY(client.Connected());
}

void TestTcpClient::inputBufferTakesWhatArrived()
{
    TcpClient client;
    connectClient(client);
    QVERIFY(client.InputBufferIsEmpty());
    // With a limit of 0 and nothing sent, the check returns false at once.
    QVERIFY(!client.CheckForDataOnSource(0));
    m_server->send(QByteArray::fromHex("0015c8"));
    // The bytes may already be in the buffer when the check runs, so either condition ends the
    // poll.
    QTRY_VERIFY(client.CheckForDataOnSource(10) || !client.InputBufferIsEmpty());
    QVERIFY(!client.InputBufferIsEmpty());
    // Bytes come out one at a time in the order sent: 00, 15, c8.
    QCOMPARE(client.ReadByte(), 0x00);
    QCOMPARE(client.ReadByte(), 0x15);
    QCOMPARE(client.ReadByte(), 0xC8);
    QVERIFY(client.InputBufferIsEmpty());
}

void TestTcpClient::clearingDropsUnreadBytes()
{
    TcpClient client;
    connectClient(client);
    m_server->send(QByteArray::fromHex("0102"));
    QTRY_VERIFY(client.CheckForDataOnSource(10) || !client.InputBufferIsEmpty());
    // Clearing drops 01 and 02, so the next byte read is 03.
    client.ClearInputBuffer();
    QVERIFY(client.InputBufferIsEmpty());
    m_server->send(QByteArray::fromHex("03"));
    QTRY_VERIFY(client.CheckForDataOnSource(10) || !client.InputBufferIsEmpty());
    QCOMPARE(client.ReadByte(), 0x03);
}

void TestTcpClient::unreadBytesEndTheWaitAtOnce()
{
    TcpClient client;
    connectClient(client);
    m_server->send(QByteArray::fromHex("00150116"));
    QTRY_VERIFY(client.CheckForDataOnSource(10) || !client.InputBufferIsEmpty());
    QCOMPARE(client.ReadByte(), 0x00);
    QCOMPARE(client.ReadByte(), 0x15);
    // The second telegram arrived with the first: a wait without limit must not sit on it.
    auto waited = std::async(std::launch::async, [&] { return client.CheckForDataOnSource(-1); });
    QCOMPARE(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QVERIFY(!client.InputBufferIsEmpty());
    QCOMPARE(client.ReadByte(), 0x01);
}

void TestTcpClient::blockedReadFailsWhenTheMainThreadDisconnects()
{
    TcpClient client;
    connectClient(client);
    std::atomic<bool> failed = false;
    // Nothing was sent, so this read blocks; the Disconnect on the main thread 50 ms later must
    // make it throw.
    std::thread reader([&] {
        try {
            client.ReadByte();
        } catch (const TcpError &) {
            failed = true;
        }
    });
    QTest::qWait(50);
    client.Disconnect();
    reader.join();
    QVERIFY(failed);
}

void TestTcpClient::waitForDataEndsAtOnceOnWakeSignal()
{
    TcpClient client;
    connectClient(client);
    WakeSignal stop;
    auto waited = std::async(std::launch::async, [&] { return client.CheckForDataOnSource(-1, &stop); });
    // Still running after 100 ms shows the wait really blocks; raising the signal must end it with
    // false.
    QCOMPARE(waited.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    stop.raise();
    QCOMPARE(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QVERIFY(!waited.get());
}

void TestTcpClient::readAfterServerCloseFailsAndWaitDoesNotSpin()
{
    TcpClient client;
    connectClient(client);
    m_server->send(QByteArray::fromHex("07"));
    m_server->closeClients();
    QTRY_VERIFY(!client.Connected());
    // A byte sent before the close is still read after it; only the read after that throws.
    QCOMPARE(client.ReadByte(), 0x07);
    QVERIFY_THROWS_EXCEPTION(TcpError, client.ReadByte());
    // On a link that has ended there is nothing to wait for but the wake signal.
    QVERIFY(!client.CheckForDataOnSource(-1));
    WakeSignal stop;
    stop.raise();
    QVERIFY(!client.CheckForDataOnSource(-1, &stop));
}

// A reader that takes two bytes per wait, as the old reader did, from a server that sends a burst: what
// it has not read yet waits in the socket, not in the buffer, and every byte arrives in order.
void TestTcpClient::slowReaderKeepsTheBufferToOneChunk()
{
    TcpClient client;
    connectClient(client);
    // 262144 bytes whose values follow i*7 mod 251, so an out-of-order byte shows; byte 40, for
    // example, is 280 mod 251 = 29.
    QByteArray burst(1 << 18, Qt::Uninitialized);
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char(i * 7 % 251);
    m_server->send(burst);
    QByteArray received;
    qint64 largest = 0;
    QElapsedTimer limit;
    limit.start();
    // The 60 second cap keeps a stalled reader from hanging the case.
    while (received.size() < burst.size() && limit.elapsed() < 60000) {
        QCoreApplication::processEvents();
        client.CheckForDataOnSource(1);
        // The buffer must never hold more than 65536 bytes, so the client cannot have drained the
        // whole burst from the socket at once.
        largest = std::max(largest, client.InputBufferSize());
        // At most two bytes are taken per pass, so the server's data arrives far faster than it is
        // read.
        for (int i = 0; i < 2 && !client.InputBufferIsEmpty(); ++i)
            received.append(char(client.ReadByte()));
    }
    QVERIFY2(largest <= 65536, qPrintable(QString::number(largest)));
    QCOMPARE(received.size(), burst.size());
    QVERIFY(received == burst);
}

void TestTcpClient::readAvailableTakesEveryBufferedByte()
{
    TcpClient client;
    connectClient(client);
    QVERIFY(client.ReadAvailable().isEmpty());
    m_server->send(QByteArray::fromHex("0015c8"));
    QTRY_VERIFY(client.CheckForDataOnSource(10) || !client.InputBufferIsEmpty());
    QCOMPARE(client.ReadByte(), 0x00);
    // After 00 is read, ReadAvailable returns the remaining 15 and c8 and leaves the buffer empty.
    QCOMPARE(client.ReadAvailable(), QByteArray::fromHex("15c8"));
    QVERIFY(client.InputBufferIsEmpty());
    QCOMPARE(client.InputBufferSize(), 0);
}

QTEST_MAIN(TestTcpClient)
#include "tst_TcpClient.moc"
