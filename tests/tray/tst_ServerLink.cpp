// The main window's server link against a real loopback server; the timer handlers are driven
// directly, one call a tick.
#include "desktop/TrayIcon.h"
#include "platform/core/Timer.h"
#include "platform/net/TcpClient.h"
#include "platform/net/ThreadComponent.h"
#include "serverlink/LinkLogLines.h"
#include "serverlink/Telegram.h"
#include "tests/support/FakePower.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TelegramMatchCases.h"
#include "tools/norvex-sim/TelegramServer.h"
#include "tools/testkit/FakeDialogs.h"
#include "tools/testkit/FakeShell.h"
#include "tools/testkit/FakeTrayHost.h"
#include "tools/testkit/TempProgramDir.h"
#include "tray/TMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Enabled in its own right; the settings panel around it stays locked until the code is given.
bool editable(const QWidget *widget)
{
    // Qt sets WA_ForceDisabled only on a widget that was disabled in its own right. A widget that
    // is disabled only because a disabled ancestor is disabled reports isEnabled() false without
    // the attribute. The check therefore tells the link's own lock on the host and port fields
    // apart from the panel's lock.
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

// Each test function and data row gets its own setup: a fresh loopback TelegramServer, a temporary
// program folder holding a settings file, and a window built on the fakes. init and cleanup run
// around every one of them.
class TestServerLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstAttemptOnTheSixthTick();
    void failedAttemptShowsDisconnectedAndRetries181TicksLater();
    void serverCloseIsNoticedByTheLinkCheckAndReconnectedSixTicksLater();
    void silentLinkIsReopenedAfter181Ticks();
    void anyTelegramResetsTheCounter();
    void manualDisconnectLeavesTheCounterRunning();
    void untickedAutomaticConnectionStopsCounting();
    void portOfLettersUsesPort10001();
    void emptyHostTriesNothing();
    void disconnectedHandlingRunsTwiceAfterAnOpenLink();
    void telegramMatch_data();
    void telegramMatch();
    void threeBytesInOneGoWaitForTheirPartner();
    void telegramsArrivingTogetherAreAllHandled();
    void addressOfLettersClosesTheLinkOnEveryTelegram();
    void refusedPrivilegeClosesTheLinkWithoutPowerOff();
    void powerOffIsLoggedBeforeItIsRequested();
    void resumeFromSleepReconnectsAtOnce();
    void resumeWithTheServerAwayTriesAgainSixTicksLater();
    void resumeWithAutomaticConnectionOffOnlyCloses();
    void networkComingUpTriesADownLinkAtOnce_data();
    void networkComingUpTriesADownLinkAtOnce();
    void loneByteReaderEndsOnDisconnectAndSparesTheNextLink();
    void closingTheWindowClosesTheLinkAndFreesTheReader();
    void loneByteWaitsAboutASecondForItsPartner_data();
    void loneByteWaitsAboutASecondForItsPartner();
    void floodIsHandledInOrderWithFlatMemoryAndSaidOnce();

private:
    void createWindow(const QString &host, const QString &port);
    void connectNow();
    void tick(int times);
    int connectAttempts() const;
    bool shownConnected() const;
    bool shownDisconnected() const;

    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<TelegramServer> m_server;
    std::unique_ptr<LogRecorder> m_log;
    FakeDialogs m_dialogs;
    FakeShell m_shell;
    FakePower m_power;
    FakeTrayHost m_noTray{false};
    std::unique_ptr<TMessages> m_window;
    // Counts every link the server has accepted since init. clientCount() counts only the links
    // still open, so a reconnect shows here as a rise from 1 to 2.
    int m_serverClientsSeen = 0;
    // Milliseconds of the fake reader clock used in loneByteWaitsAboutASecondForItsPartner.
    // std::atomic keeps the test's writes and the clock's reads free of a data race.
    std::atomic<std::int64_t> m_readerNowMs{0};
};

// The fakes are members that outlive each test, so they are reset by assignment. The server
// listens on port 0 so the system picks a free port, and createWindow writes that port into the
// settings.
void TestServerLink::init()
{
    m_dialogs = FakeDialogs();
    m_power = FakePower();
    m_dir = std::make_unique<TempProgramDir>();
    m_server = std::make_unique<TelegramServer>();
    QVERIFY(m_server->listen(0));
    m_serverClientsSeen = 0;
    // Only server messages starting with "client connected" are counted; all other messages are
    // ignored.
    connect(m_server.get(), &TelegramServer::message, this, [this](const QString &text) {
        if (text.startsWith(u"client connected"_s))
            ++m_serverClientsSeen;
    });
    m_log = std::make_unique<LogRecorder>();
    createWindow(u"127.0.0.1"_s, QString::number(m_server->port()));
}

// The window goes first, while the server, log and folder it was built against still exist. The
// folder goes last.
void TestServerLink::cleanup()
{
    m_window.reset();
    m_log.reset();
    m_server.reset();
    m_dir.reset();
}

// The settings file is rewritten before the window is built, so the constructor reads the given
// host and port. Group 5 and address 0 are the action the telegram 00 15 matches, as the log line
// in powerOffIsLoggedBeforeItIsRequested spells out.
void TestServerLink::createWindow(const QString &host, const QString &port)
{
    m_dir->write(
        u"NXMessages.ini"_s,
        u"[Server]\nHost=%1\nPort=%2\n[SDAction]\nGroup=5\nAddress=0\nFunction=Reset\n[Maker]\nURL=http://127.0.0.1:9\n"_s
            .arg(host, port)
            .toUtf8());
    // Resetting first destroys the old window, and with it its link, before the new one is
    // constructed. Assigning the new pointer alone would build the new window while the old one
    // still exists.
    m_window.reset();
    // The five timers then lose their timeout connections to the window. Each can still be started
    // and stopped, so isEnabled() still tells whether the window started it, which shownConnected
    // and shownDisconnected read.
    m_window = std::make_unique<TMessages>(MessagesServices{m_dir->path(), m_dialogs, m_shell, m_noTray,
                                                            MakerSite::fromSettings(m_dir->path()), m_power});
    // The test is the clock: no timer reaches a handler by itself.
    for (Timer *timer : {m_window->TCPTimer, m_window->TimerReconnect, m_window->HideTimer,
                         m_window->BalloonTimer, m_window->tiUpdate})
        disconnect(timer, &Timer::timeout, m_window.get(), nullptr);
}

// Each pass stands for one reconnect-timer period, run synchronously. The checks right after a
// tick assume that any connect attempt it starts has already been decided.
void TestServerLink::tick(int times)
{
    for (int i = 0; i < times; ++i)
        m_window->TimerReconnectTimer();
}

// The button toggles the link, so this helper expects the link to be closed. It waits until the
// server has accepted the link rather than trusting the client flag alone.
void TestServerLink::connectNow()
{
    m_window->btnConnectClick();
    QVERIFY(m_window->ConnectionStatus);
    QTRY_COMPARE(m_server->clientCount(), 1);
}

// A successful attempt logs LinkLogLines::ClientConnected and a failed one logs a line containing
// "failed". The sum therefore counts attempts whichever way they end; disconnect lines add
// nothing.
int TestServerLink::connectAttempts() const
{
    return int(m_log->messages().count(LinkLogLines::ClientConnected) +
               m_log->messages().filter(u"failed"_s).size());
}

// Every view of the link must agree: the flag, both images, the button text, the locked host and
// port fields, the tray hint and balloon, the running link-check timer, the tray icon and an
// active reader thread.
bool TestServerLink::shownConnected() const
{
    const TMessages &w = *m_window;
    return w.ConnectionStatus && !w.imgConnected->isHidden() && w.imgDisconnected->isHidden() &&
           w.btnConnect->text() == u"Disconnect"_s && !editable(w.edHost) && !editable(w.edPort) &&
           w.TrayIcon1->hint() == u"Norvex Server verbonden"_s &&
           w.TrayIcon1->balloonHint() == u"Norvex Server verbonden"_s && w.TCPTimer->isEnabled() &&
           w.TrayIcon1->iconName() == u"connected"_s && w.TcpThread->Active();
}

// Mirrors shownConnected, with the link-check timer required to be stopped, and without a check on
// the reader thread.
bool TestServerLink::shownDisconnected() const
{
    const TMessages &w = *m_window;
    return !w.ConnectionStatus && w.imgConnected->isHidden() && !w.imgDisconnected->isHidden() &&
           w.btnConnect->text() == u"Connect"_s && editable(w.edHost) && editable(w.edPort) &&
           w.TrayIcon1->hint() == u"Norvex Server niet verbonden"_s &&
           w.TrayIcon1->balloonHint() == u"Norvex Server niet verbonden"_s && !w.TCPTimer->isEnabled() &&
           w.TrayIcon1->iconName() == u"disconnected"_s;
}

// The counter starts at kPreset, so the first attempt comes on tick kTicksAfterLoss. One tick
// earlier the label already reads kThreshold, the value at which the next tick reconnects.
void TestServerLink::firstAttemptOnTheSixthTick()
{
    QCOMPARE(m_window->ReconnectVar, ServerLinkWatchdog::kPreset);
    QVERIFY(m_window->TimerReconnect->isEnabled());
    QCOMPARE(m_window->TrayIcon1->hint(), u"Norvex Server wait for connection"_s);
    tick(ServerLinkWatchdog::kTicksAfterLoss - 1);
    QCOMPARE(m_window->lblReconnect->text(), QString::number(ServerLinkWatchdog::kThreshold));
    QCOMPARE(connectAttempts(), 0);
    // Before any attempt neither image is visible; the window shows only the waiting hint, not a
    // link state.
    QVERIFY(m_window->imgConnected->isHidden() && m_window->imgDisconnected->isHidden());

    tick(1);
    QVERIFY(shownConnected());
    QCOMPARE(m_window->ReconnectVar, 0);
    QCOMPARE(m_window->lblReconnect->text(), u"0"_s);
    QVERIFY(m_window->BalloonTimer->isEnabled());
    QTRY_COMPARE(m_server->clientCount(), 1);
    QCOMPARE(m_log->messages().count(LinkLogLines::ClientConnected), 1);
    // section(' ', 0, 2) keeps the first three space-separated words of the newest event, leaving
    // out whatever the event line adds after them.
    QCOMPARE(m_window->lbEvents->item(m_window->lbEvents->count() - 1)->text().section(u' ', 0, 2),
             u"Reconnect via timer"_s);
}

// Binding port 0 and closing at once gives a loopback port on which nothing listens, so every
// attempt fails.
void TestServerLink::failedAttemptShowsDisconnectedAndRetries181TicksLater()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString closedPort = QString::number(probe.serverPort());
    probe.close();
    createWindow(u"127.0.0.1"_s, closedPort);

    tick(ServerLinkWatchdog::kTicksAfterLoss);
    QCOMPARE(connectAttempts(), 1);
    QVERIFY(shownDisconnected());
    // A failed attempt still clears the counter. The next try therefore needs the full silent
    // count: kThreshold ticks without an attempt, then one more, 181 in all.
    QCOMPARE(m_window->ReconnectVar, 0);
    // The failure shows only in the window and tray: no dialog is raised, and a balloon is due.
    QVERIFY(m_dialogs.messages.isEmpty() && m_dialogs.errors.isEmpty());
    QCOMPARE(m_window->BalloonTimer->isEnabled(), true);

    tick(ServerLinkWatchdog::kThreshold);
    QCOMPARE(connectAttempts(), 1);
    QCOMPARE(m_window->lblReconnect->text(), QString::number(ServerLinkWatchdog::kThreshold));
    tick(1);
    QCOMPARE(connectAttempts(), 2);
    QCOMPARE(m_window->ReconnectVar, 0);
}

// TCPTimerTimer is the link check. With the link open it changes nothing. Once the server has
// dropped the client, it shows the loss and presets the counter, so reconnection follows
// kTicksAfterLoss ticks later, just as at start.
void TestServerLink::serverCloseIsNoticedByTheLinkCheckAndReconnectedSixTicksLater()
{
    connectNow();
    m_window->TCPTimerTimer();
    QVERIFY(shownConnected());

    m_server->closeClients();
    // The wait lets the client side notice the close before the check runs.
    QTRY_VERIFY(!m_window->TCPClient->Connected());
    m_window->TCPTimerTimer();
    QVERIFY(shownDisconnected());
    QCOMPARE(m_window->ReconnectVar, ServerLinkWatchdog::kPreset);

    tick(ServerLinkWatchdog::kTicksAfterLoss - 1);
    QVERIFY(!m_window->ConnectionStatus);
    tick(1);
    QVERIFY(shownConnected());
    QTRY_COMPARE(m_server->clientCount(), 1);
}

// Setting the counter to 0 acts as a telegram that has just arrived. With no further traffic the
// link is kept for kThreshold ticks and reopened on the next one.
void TestServerLink::silentLinkIsReopenedAfter181Ticks()
{
    connectNow();
    m_window->ReconnectVar = 0;
    m_window->lbEvents->clear();
    tick(ServerLinkWatchdog::kThreshold);
    QVERIFY(shownConnected());
    QCOMPARE(m_window->lbEvents->count(), 0);
    // No second link yet: the server has seen only the one from connectNow.
    QCOMPARE(m_serverClientsSeen, 1);

    tick(1);
    QVERIFY(shownConnected());
    QCOMPARE(m_window->lbEvents->count(), 1);
    QVERIFY(m_window->lbEvents->item(0)->text().startsWith(u"Reconnect via timer "_s));
    // A second accepted link, with one link open at the end, means the old link was closed and a
    // new one opened, rather than the old one being kept.
    QTRY_COMPARE(m_serverClientsSeen, 2);
    QTRY_COMPARE(m_server->clientCount(), 1);
}

// Telegram::of(9, 77, 3) differs from the matching Telegram::of(5, 0, 1) used below. Only the
// counter reset follows: no privilege request and no power-off.
void TestServerLink::anyTelegramResetsTheCounter()
{
    connectNow();
    m_window->ReconnectVar = 0;
    tick(50);
    QCOMPARE(m_window->ReconnectVar, 50);
    m_server->send(Telegram::of(9, 77, 3).bytes());
    // The telegram is read asynchronously, so the test waits; the counter back at zero is the sign
    // that it was handled.
    QTRY_COMPARE(m_window->ReconnectVar, 0);
    QVERIFY(m_power.privilegeCalls.isEmpty());
    QCOMPARE(m_power.powerOffs, 0);
    QVERIFY(shownConnected());
}

// Disconnecting by hand does not preset the counter: 10 ticks plus one give 11. The watchdog then
// reconnects at the threshold even though the user closed the link.
void TestServerLink::manualDisconnectLeavesTheCounterRunning()
{
    connectNow();
    m_window->ReconnectVar = 0;
    tick(10);
    m_window->btnConnectClick();
    QVERIFY(shownDisconnected());
    QTRY_COMPARE(m_server->clientCount(), 0);
    tick(1);
    QCOMPARE(m_window->ReconnectVar, 11);
    // Jumping to one below kThreshold skips the long count. The next tick reaches kThreshold
    // without connecting, and the one after reconnects.
    m_window->ReconnectVar = ServerLinkWatchdog::kThreshold - 1;
    tick(1);
    QVERIFY(!m_window->ConnectionStatus);
    tick(1);
    QVERIFY(shownConnected());
}

// With the box unticked, a tick changes neither the counter nor the attempts, and the label reads
// 0. Ticking the box again resumes from kPreset, so one tick shows kPreset + 1.
void TestServerLink::untickedAutomaticConnectionStopsCounting()
{
    m_window->cbAutoConnection->setChecked(false);
    tick(20);
    QCOMPARE(m_window->ReconnectVar, ServerLinkWatchdog::kPreset);
    QCOMPARE(m_window->lblReconnect->text(), u"0"_s);
    QCOMPARE(connectAttempts(), 0);
    m_window->cbAutoConnection->setChecked(true);
    tick(1);
    QCOMPARE(m_window->lblReconnect->text(), QString::number(ServerLinkWatchdog::kPreset + 1));
}

// A port field that is not a number makes the client use 10001 while the field keeps the user's
// text. connectAttempts counts the one attempt whether it succeeds or fails.
void TestServerLink::portOfLettersUsesPort10001()
{
    createWindow(u"127.0.0.1"_s, u"poort"_s);
    m_window->btnConnectClick();
    QCOMPARE(m_window->TCPClient->port(), 10001);
    QCOMPARE(m_window->edPort->text(), u"poort"_s);
    QCOMPARE(connectAttempts(), 1);
}

// With the host cleared, the button makes no attempt and changes no display: it still reads
// Connect, and neither image is visible.
void TestServerLink::emptyHostTriesNothing()
{
    m_window->edHost->clear();
    m_window->btnConnectClick();
    QCOMPARE(connectAttempts(), 0);
    QVERIFY(m_window->imgConnected->isHidden() && m_window->imgDisconnected->isHidden());
    QCOMPARE(m_window->btnConnect->text(), u"Connect"_s);
    QCOMPARE(m_server->clientCount(), 0);

    // The watchdog's own close still shows the disconnected state.
    tick(ServerLinkWatchdog::kTicksAfterLoss);
    QCOMPARE(connectAttempts(), 0);
    QVERIFY(shownDisconnected());
}

// Closing an open link by the button logs ClientDisconnected twice in a row, while opening it
// again logs one ClientConnected. The log is cleared before each step so only that step's lines
// are compared.
void TestServerLink::disconnectedHandlingRunsTwiceAfterAnOpenLink()
{
    connectNow();
    m_log->clear();
    m_window->btnConnectClick();
    QCOMPARE(m_log->messages(),
             QStringList({LinkLogLines::ClientDisconnected, LinkLogLines::ClientDisconnected}));
    QVERIFY(shownDisconnected());
    m_log->clear();
    m_window->btnConnectClick();
    QVERIFY(shownConnected());
    QCOMPARE(m_log->messages(), QStringList{LinkLogLines::ClientConnected});
}

void TestServerLink::telegramMatch_data()
{
    addTelegramMatchCases();
}

// The action fields are set before connecting, and the counter is raised to 100 so that its return
// to 0 shows the telegram was handled. A match must set AutoClose, request the shutdown privilege
// once and power off once; a non-match does none of these. The link stays open either way.
void TestServerLink::telegramMatch()
{
    QFETCH(QString, function);
    QFETCH(QString, group);
    QFETCH(QString, address);
    QFETCH(QByteArray, telegram);
    QFETCH(bool, match);
    m_window->cbbFunct->setEditText(function);
    m_window->edActGr->setText(group);
    m_window->edActAd->setText(address);
    connectNow();
    m_window->ReconnectVar = 100;
    m_server->send(telegram);
    QTRY_COMPARE(m_window->ReconnectVar, 0);
    QCOMPARE(m_window->AutoClose, match);
    QCOMPARE(m_power.privilegeCalls, match ? QStringList{u"SeShutdownPrivilege:on"_s} : QStringList());
    QCOMPARE(m_power.powerOffs, match ? 1 : 0);
    QVERIFY(shownConnected());
}

// 001500 holds the pair 00 15, a power-off, plus a lone 00. The 50 ms wait shows the lone byte
// does nothing on its own, and the later 15 completes a second 00 15.
void TestServerLink::threeBytesInOneGoWaitForTheirPartner()
{
    connectNow();
    m_server->send(QByteArray::fromHex("001500"));
    QTRY_COMPARE(m_power.powerOffs, 1);
    QTest::qWait(50);
    QCOMPARE(m_power.powerOffs, 1);
    m_server->send(QByteArray::fromHex("15"));
    QTRY_COMPARE(m_power.powerOffs, 2);
    QVERIFY(shownConnected());
}

// Both telegrams arrive in one write, so the reader must split a single read into two-byte pairs.
// The power-off from 00 15 must still follow.
void TestServerLink::telegramsArrivingTogetherAreAllHandled()
{
    connectNow();
    m_server->send(QByteArray::fromHex("0115") + QByteArray::fromHex("0015"));
    QTRY_COMPARE(m_power.powerOffs, 1);
}

// An action address that is not a number makes every telegram close the link instead of being
// compared. Two rounds show this happens again after a reconnect.
void TestServerLink::addressOfLettersClosesTheLinkOnEveryTelegram()
{
    m_window->edActAd->setText(u"abc"_s);
    for (int round = 0; round < 2; ++round) {
        connectNow();
        m_window->ReconnectVar = 100;
        m_server->send(Telegram::of(5, 0, 1).bytes());
        QTRY_VERIFY(!m_window->ConnectionStatus);
        QVERIFY(shownDisconnected());
        // The telegram reset the counter and the reader's close does not preset it.
        QCOMPARE(m_window->ReconnectVar, 0);
        QTRY_COMPARE(m_server->clientCount(), 0);
    }
    // The link closes with neither a power-off nor a dialog, and each of the two telegrams logs
    // one line naming the text.
    QCOMPARE(m_power.powerOffs, 0);
    QVERIFY(m_dialogs.messages.isEmpty() && m_dialogs.errors.isEmpty());
    QCOMPARE(m_log->messages().filter(u"Telegram reader: 'abc' is not a valid integer value"_s).size(), 2);
}

// With the shutdown privilege refused, the matching telegram 00 15 still requests it once and sets
// AutoClose. It then closes the link instead of powering off, again without a dialog.
void TestServerLink::refusedPrivilegeClosesTheLinkWithoutPowerOff()
{
    m_power.refusePrivilege = true;
    connectNow();
    m_server->send(QByteArray::fromHex("0015"));
    QTRY_VERIFY(!m_window->ConnectionStatus);
    QVERIFY(shownDisconnected());
    QCOMPARE(m_power.privilegeCalls, QStringList{u"SeShutdownPrivilege:on"_s});
    QCOMPARE(m_power.powerOffs, 0);
    QVERIFY(m_window->AutoClose);
    QVERIFY(m_dialogs.messages.isEmpty() && m_dialogs.errors.isEmpty());
}

// onPowerOff runs when the power-off is requested and copies the log at that moment. The copy's
// last line must be the power-off line; a line logged after the request would not be in it.
void TestServerLink::powerOffIsLoggedBeforeItIsRequested()
{
    QStringList loggedBefore;
    m_power.onPowerOff = [&] { loggedBefore = m_log->messages(); };
    connectNow();
    m_server->send(QByteArray::fromHex("0015"));
    QTRY_COMPARE(m_power.powerOffs, 1);
    QVERIFY(!loggedBefore.isEmpty());
    QCOMPARE(loggedBefore.constLast(),
             u"Power-off telegram 00 15 (group 5, address 0, function 1): requesting a forced power-off"_s);
}

// Resuming from sleep reopens even a working link at once. The counter drops from 50 to 0, the
// server sees a second link with only one left open, and the log says why.
void TestServerLink::resumeFromSleepReconnectsAtOnce()
{
    connectNow();
    QCOMPARE(m_window->TrayIcon1->iconName(), u"connected"_s);
    m_window->ReconnectVar = 50;
    m_window->resumedFromSleep();
    QVERIFY(shownConnected());
    QCOMPARE(m_window->ReconnectVar, 0);
    QTRY_COMPARE(m_serverClientsSeen, 2);
    QTRY_COMPARE(m_server->clientCount(), 1);
    QVERIFY(m_log->messages().contains(u"Resumed from sleep: the link to the server is opened anew"_s));
}

// With the server away, the reopen after resume fails. The loss is shown and the counter preset,
// so the next try comes kTicksAfterLoss ticks later, as after any lost link.
void TestServerLink::resumeWithTheServerAwayTriesAgainSixTicksLater()
{
    connectNow();
    m_server->refuseFor(60000);
    m_window->resumedFromSleep();
    QVERIFY(shownDisconnected());
    QCOMPARE(m_window->ReconnectVar, ServerLinkWatchdog::kPreset);
}

// With automatic connection off, resume closes the link but opens none and leaves the counter at
// 50. The server has still seen only the first link.
void TestServerLink::resumeWithAutomaticConnectionOffOnlyCloses()
{
    connectNow();
    m_window->cbAutoConnection->setChecked(false);
    m_window->ReconnectVar = 50;
    m_window->resumedFromSleep();
    QVERIFY(shownDisconnected());
    QCOMPARE(m_window->ReconnectVar, 50);
    QTRY_COMPARE(m_server->clientCount(), 0);
    QCOMPARE(m_serverClientsSeen, 1);
}

// Each row sets whether a link is open beforehand, whether automatic connection is on and whether
// the server is away. It then gives the expected link flag, the links the server accepted, and the
// counter after networkBecameAvailable runs with the counter at 50.
void TestServerLink::networkComingUpTriesADownLinkAtOnce_data()
{
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("serverAway");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("clientsSeen");
    QTest::addColumn<int>("counter");
    QTest::newRow("link down: tried at once") << false << true << false << true << 1 << 0;
    QTest::newRow("link down, server away: next try six ticks later")
        << false << true << true << false << 0 << ServerLinkWatchdog::kPreset;
    QTest::newRow("link up: left alone") << true << true << false << true << 1 << 50;
    QTest::newRow("automatic connection off: left alone") << false << false << false << false << 0 << 50;
}

// Only a down link with automatic connection on is tried: success clears the counter and failure
// presets it to kPreset. An open link, or automatic connection off, leaves 50.
void TestServerLink::networkComingUpTriesADownLinkAtOnce()
{
    QFETCH(bool, linkUp);
    QFETCH(bool, automatic);
    QFETCH(bool, serverAway);
    QFETCH(bool, connected);
    QFETCH(int, clientsSeen);
    QFETCH(int, counter);
    if (linkUp)
        connectNow();
    if (serverAway)
        m_server->refuseFor(60000);
    m_window->cbAutoConnection->setChecked(automatic);
    m_window->ReconnectVar = 50;
    m_window->networkBecameAvailable();
    QCOMPARE(m_window->ConnectionStatus, connected);
    QCOMPARE(m_window->ReconnectVar, counter);
    if (connected)
        QTRY_COMPARE(m_server->clientCount(), 1);
    // The short wait lets any link opened anyway reach the server's count before it is compared.
    QTest::qWait(50);
    QCOMPARE(m_serverClientsSeen, clientsSeen);
}

void TestServerLink::loneByteReaderEndsOnDisconnectAndSparesTheNextLink()
{
    // A lone 00 leaves the reader waiting for a partner when the link is closed; the 50 ms wait
    // lets the byte arrive first.
    connectNow();
    m_server->send(QByteArray::fromHex("00"));
    QTest::qWait(50);
    m_window->btnConnectClick();
    QVERIFY(shownDisconnected());
    m_window->btnConnectClick();
    QVERIFY(shownConnected());
    QTRY_COMPARE(m_server->clientCount(), 1);
    // The failed read of the old link must not close the new one.
    QTest::qWait(100);
    QVERIFY(shownConnected());
    // Pairing starts anew with the new link.
    m_server->send(QByteArray::fromHex("0015"));
    // Had the old 00 been kept, the bytes 00 00 15 would pair as 00 00 and leave 15 waiting, and
    // no power-off would come.
    QTRY_COMPARE(m_power.powerOffs, 1);
}

void TestServerLink::closingTheWindowClosesTheLinkAndFreesTheReader()
{
    // The queued yes answers any question the window asks on close. Afterwards the reader thread
    // is gone, the link flag is clear and the server has no client.
    connectNow();
    m_dialogs.answers = {true};
    QVERIFY(m_window->close());
    QCOMPARE(m_window->TcpThread.get(), nullptr);
    QVERIFY(!m_window->ConnectionStatus);
    QTRY_COMPARE(m_server->clientCount(), 0);
}

void TestServerLink::loneByteWaitsAboutASecondForItsPartner_data()
{
    // The 07 arrives alone, and the fake clock then moves on by waitMs before 01001501 arrives. A
    // wait of 900 ms keeps the byte and 1001 ms drops it, so the limit lies between the two.
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<int>("powerOffs");
    QTest::addColumn<bool>("dropped");
    // 01 00 and 15 01 are ordinary telegrams; one byte off (07 01, 00 15, 01) they hold the power-off.
    QTest::newRow("a partner within the second pairs with it") << 900 << 1 << false;
    QTest::newRow("a byte that waited longer is dropped") << 1001 << 0 << true;
    QTest::newRow("a byte that waited a minute is dropped") << 60000 << 0 << true;
}

void TestServerLink::loneByteWaitsAboutASecondForItsPartner()
{
    QFETCH(int, waitMs);
    QFETCH(int, powerOffs);
    QFETCH(bool, dropped);
    // The reader may ask the time until the window is gone: the clock lives as long as the test.
    m_readerNowMs = 0;
    m_window->readerClock = [this] {
        return TelegramAssembler::Clock::time_point(std::chrono::milliseconds(m_readerNowMs.load()));
    };
    // The 100 ms wait below lets 07 reach the reader while the fake clock still reads 0, so its
    // age is exactly waitMs when the other bytes arrive.
    connectNow();
    m_server->send(QByteArray::fromHex("07"));
    QTest::qWait(100);
    m_readerNowMs += waitMs;
    m_window->ReconnectVar = 100;
    m_server->send(QByteArray::fromHex("01001501"));
    // The counter set to 100 and its return to 0 mark that the later bytes were handled; the 50 ms
    // after that lets a late power-off show.
    QTRY_COMPARE(m_window->ReconnectVar, 0);
    QTest::qWait(50);
    QCOMPARE(m_power.powerOffs, powerOffs);
    const QStringList drops = m_log->messages().filter(u"Telegram reader: dropped the lone byte 07"_s);
    QCOMPARE(drops.size(), dropped ? 1 : 0);
    QVERIFY(shownConnected());
    m_window->btnConnectClick();
}

// A server that writes far more than the main thread handles at once: every telegram is handled, in
// order (only the last one matches), the link's buffer never holds more than one chunk, and the log
// says once that the reader is behind.
void TestServerLink::floodIsHandledInOrderWithFlatMemoryAndSaidOnce()
{
    connectNow();
    // 2^20 two-byte telegrams make 2 MiB in one write, and the reserve fits it whole. Addresses 1
    // + i % 255 run from 1 to 255 and never reach 0. Only the final Telegram::of(5, 0, 1) powers
    // off, and it can come only after every telegram before it.
    constexpr int kTelegrams = 1 << 20;
    QByteArray flood;
    flood.reserve(2 * kTelegrams);
    for (int i = 0; i < kTelegrams - 1; ++i)
        flood += Telegram::of(5, 1 + i % 255, 1).bytes();
    flood += Telegram::of(5, 0, 1).bytes();
    m_server->send(flood);
    qint64 largestBuffer = 0;
    // The comma expression samples the client's buffer size at each poll of the two-minute wait,
    // keeps the largest value seen, and only then checks for the power-off.
    QTRY_VERIFY_WITH_TIMEOUT((largestBuffer = std::max(largestBuffer, m_window->TCPClient->InputBufferSize()),
                              m_power.powerOffs == 1),
                             120000);
    // 65536 bounds the buffer far below the 2 MiB sent; on failure the message gives the largest
    // size seen.
    QVERIFY2(largestBuffer <= 65536, qPrintable(QString::number(largestBuffer)));
    const QString behind = u"Telegram reader: telegrams arrive faster than they are handled"_s;
    // Exactly one behind line is expected, however long the reader stays behind.
    QCOMPARE(m_log->messages().filter(behind).size(), 1);
    QVERIFY(shownConnected());
}

QTEST_MAIN(TestServerLink)
#include "tst_ServerLink.moc"
