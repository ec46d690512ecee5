// The tray balloon and the event list as the server link changes; the timer handlers are driven
// directly, one call a tick.
#include "tests/support/LogRecorder.h"
#include "tests/support/MessagesFixture.h"

#include "desktop/TrayIcon.h"
#include "platform/core/Timer.h"
#include "tools/norvex-sim/TelegramServer.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The probe takes a free loopback port and stops listening when destroyed on return, so a
// connection to that port is refused.
QString closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QString::number(probe.serverPort());
}

// A main window whose link goes to a simulated server on loopback, or to a closed port.
struct LinkedWindow : MessagesFixture
{
    LinkedWindow()
    {
        // Port 0 lets the server pick any free port, read back with server.port().
        server.listen(0);
        // The timers are cut from their handlers so only the test's direct calls run them, one
        // call a tick.
        for (Timer *timer : {window->TCPTimer, window->HideTimer, window->BalloonTimer, window->tiUpdate})
            QObject::disconnect(timer, &Timer::timeout, window.get(), nullptr);
        window->edCode->setText(u"6583"_s);
        window->edHost->setText(u"127.0.0.1"_s);
    }

    // Runs one word of a scenario: fail, connect, drop or check; any other word does nothing.
    void step(const QString &what)
    {
        TMessages &w = *window;
        if (what == u"fail") {
            w.edPort->setText(closedPort());
            w.btnConnectClick();
        } else if (what == u"connect") {
            w.edPort->setText(QString::number(server.port()));
            w.btnConnectClick();
            QVERIFY(w.ConnectionStatus);
        } else if (what == u"drop") {
            // The client must be seen by the server before its link is closed.
            QTRY_COMPARE(server.clientCount(), 1);
            server.closeClients();
            // The 200 ms link check notices the closed link once the close has arrived.
            for (int tick = 0; tick < 200 && w.ConnectionStatus; ++tick) {
                QTest::qWait(10);
                w.TCPTimerTimer();
            }
            QVERIFY(!w.ConnectionStatus);
        } else if (what == u"check") {
            const int before = w.trayIcon().balloonsShown();
            w.BalloonTimerTimer();
            QVERIFY(!w.BalloonTimer->isEnabled());
            // A balloon is recorded only when the check raised the shown count, so a check that
            // shows nothing adds nothing.
            if (w.trayIcon().balloonsShown() > before)
                balloons.append(w.trayIcon().balloonHint());
        }
    }

    TelegramServer server;
    QStringList balloons;
};

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT
private slots:
    void balloonRules_data();
    void balloonRules();
    void balloonCheckLogsBothStates();
    void eventListAfterClearingAndAWatchdogReconnect();
};

void TestNotifications::balloonRules_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("balloons");
    const QString connected = u"Norvex Server verbonden"_s;
    const QString disconnected = u"Norvex Server niet verbonden"_s;

    // Each step string is split on spaces and run in order by step().
    QTest::newRow("failed attempts before any success") << u"fail check fail check"_s << QStringList();
    QTest::newRow("first success after failures")
        << u"fail check fail check connect check"_s << QStringList{connected};
    QTest::newRow("drop of an open link: one balloon")
        << u"connect check drop check"_s << QStringList{connected, disconnected};
    QTest::newRow("drop and return within two seconds: none")
        << u"connect check drop connect check"_s << QStringList{connected};
    QTest::newRow("drop, then failures")
        << u"connect check drop check fail check"_s << QStringList{connected, disconnected};
}

void TestNotifications::balloonRules()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, balloons);
    LinkedWindow f;
    for (const QString &step : steps.split(u' '))
        f.step(step);
    QCOMPARE(f.balloons, balloons);
    QCOMPARE(f.window->trayIcon().balloonTitle(), u"Norvex Server Messages"_s);
    // A shown balloon uses a 10-second timeout; with none shown the timeout stays 0.
    QCOMPARE(f.window->trayIcon().balloonTimeout(), balloons.isEmpty() ? 0 : 10);
}

void TestNotifications::balloonCheckLogsBothStates()
{
    LinkedWindow f;
    f.step(u"connect"_s);
    // The recorder starts after the connect, so only the check's three lines are captured.
    LogRecorder log;
    f.step(u"check"_s);
    QCOMPARE(log.messages(), (QStringList{u"True"_s, u"True"_s, u"True:True"_s}));
    f.window->btnConnectClick(); // Disconnect
    log.clear();
    f.step(u"check"_s);
    QCOMPARE(log.messages(), (QStringList{u"False"_s, u"False"_s, u"False:False"_s}));
}

void TestNotifications::eventListAfterClearingAndAWatchdogReconnect()
{
    LinkedWindow f;
    TMessages &w = *f.window;
    QCOMPARE(w.lbEvents->count(), 1);
    w.Button1Click();
    w.edPort->setText(QString::number(f.server.port()));
    // With the port now open, six watchdog ticks are enough here to reach a reconnect attempt,
    // which adds the only line to the cleared list and opens the link.
    for (int tick = 0; tick < 6; ++tick)
        w.TimerReconnectTimer();
    QCOMPARE(w.lbEvents->count(), 1);
    QVERIFY(w.lbEvents->item(0)->text().startsWith(u"Reconnect via timer "_s));
    QVERIFY(w.ConnectionStatus);
}

QTEST_MAIN(TestNotifications)
#include "tst_Notifications.moc"
