/*
 * Checks that ReleaseCheck's time limit bounds the whole download, not just silence between bytes.
 * DrippingServer answers with headers at once and drips one body byte per timer tick; a long drip
 * must end in failed with no completed, a short one in completed.
 */
#include "tools/testkit/TempProgramDir.h"
#include "update/ReleaseCheck.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A web server on loopback that answers with a status line and headers at once and then drips the
// body a byte at a time, never falling silent long enough for a silence limit to end the transfer.
class DrippingServer : public QObject
{
public:
    DrippingServer(int bodyBytes, std::chrono::milliseconds pause) : m_bodyBytes(bodyBytes)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Every pending connection gets the headers, but only the last one is kept in m_socket
            // to receive the drip.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                m_socket = socket;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(m_bodyBytes) + "\r\n\r\n");
            }
        });
        connect(&m_drip, &QTimer::timeout, this, [this] {
            if (m_socket && m_sent < m_bodyBytes) {
                // The body is "[" followed by ";" bytes, one per tick, up to Content-Length.
                m_socket->write(m_sent == 0 ? "[" : ";");
                ++m_sent;
            }
        });
        m_drip.start(pause);
    }

    QString address() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    int sent() const { return m_sent; }

private:
    QTcpServer m_server;
    QTimer m_drip;
    QTcpSocket *m_socket = nullptr;
    int m_bodyBytes;
    int m_sent = 0;
};

} // namespace

class TestReleaseCheck : public QObject
{
    Q_OBJECT
private slots:
    void limitBoundsTheWholeTransfer();
    void answerWithinTheLimitCompletes();
};

void TestReleaseCheck::limitBoundsTheWholeTransfer()
{
    TempProgramDir dir;
    // A million bytes at one per 20 ms would take about 20000 s, yet each 20 ms gap stays well
    // inside the 400 ms limit, so only a whole-transfer limit can end it.
    DrippingServer server(1000000, 20ms);
    ReleaseCheck check(MakerSite(server.address()), dir.path(), nullptr, 400ms);
    QSignalSpy failed(&check, &ReleaseCheck::failed);
    QSignalSpy completed(&check, &ReleaseCheck::completed);
    check.start(u"NXSXEServerMessages"_s);
    QVERIFY(failed.wait(10000));
    QVERIFY(!check.isRunning());
    QCOMPARE(completed.size(), 0);
    // More than one byte sent shows the body was still flowing when the check failed.
    QVERIFY(server.sent() > 1);
}

void TestReleaseCheck::answerWithinTheLimitCompletes()
{
    TempProgramDir dir;
    // Three bytes at 10 ms each arrive in about 30 ms, far inside the 5000 ms limit.
    DrippingServer server(3, 10ms);
    ReleaseCheck check(MakerSite(server.address()), dir.path(), nullptr, 5000ms);
    QSignalSpy completed(&check, &ReleaseCheck::completed);
    check.start(u"NXSXEServerMessages"_s);
    QVERIFY(completed.wait(10000));
    QVERIFY(!check.isRunning());
}

QTEST_GUILESS_MAIN(TestReleaseCheck)
#include "tst_ReleaseCheck.moc"
