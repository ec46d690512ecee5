/*
 * Checks the reconnect counter and the balloon logic of ServerLinkWatchdog without timers or a
 * real link. Each test drives tick(), runTick(), telegramReceived(), linkLost() and setConnected()
 * by hand and reads the public fields ReconnectVar and OldConnectionStatus. tick() returns Wait
 * until the count runs out, then Reconnect. A telegram restarts the count from zero, while
 * creation and a lost link start it near its end.
 */
#include "serverlink/ServerLinkWatchdog.h"

#include <QTest>

#include <stdexcept>

using Step = ServerLinkWatchdog::Step;

class TestServerLinkWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void timingsOfTheLink();
    void ticksUntilReconnect_data();
    void ticksUntilReconnect();
    void reconnectStartsTheCountAnew();
    void reconnectStep_data();
    void reconnectStep();
    void balloonOnlyForAChangeSinceTheLastCheck_data();
    void balloonOnlyForAChangeSinceTheLastCheck();
};

// The one place the tests name the link's timings in figures; everything else uses the names.
void TestServerLinkWatchdog::timingsOfTheLink()
{
    QCOMPARE(ServerLinkWatchdog::kTickMs, 1000);
    QCOMPARE(ServerLinkWatchdog::kLinkCheckMs, 200);
    QCOMPARE(ServerLinkWatchdog::kBalloonDelayMs, 2000);
    // The 181 silent ticks are one past kThreshold, and the 6 ticks after a loss are 181 minus
    // kPreset 175.
    QCOMPARE(ServerLinkWatchdog::kSilentTicksBeforeReopen, 181);
    QCOMPARE(ServerLinkWatchdog::kTicksAfterLoss, 6);
    QCOMPARE(ServerLinkWatchdog::kThreshold, 180);
    QCOMPARE(ServerLinkWatchdog::kPreset, 175);
}

void TestServerLinkWatchdog::ticksUntilReconnect_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("ticks");

    QTest::newRow("at creation: six ticks")
        << QStringLiteral("created") << ServerLinkWatchdog::kTicksAfterLoss;
    QTest::newRow("after a lost link: six ticks")
        << QStringLiteral("lost") << ServerLinkWatchdog::kTicksAfterLoss;
    QTest::newRow("after a telegram: 181 silent ticks")
        << QStringLiteral("telegram") << ServerLinkWatchdog::kSilentTicksBeforeReopen;
}

void TestServerLinkWatchdog::ticksUntilReconnect()
{
    QFETCH(QString, start);
    QFETCH(int, ticks);
    ServerLinkWatchdog watchdog;
    if (start == u"lost") {
        watchdog.telegramReceived();
        watchdog.linkLost();
    } else if (start == u"telegram") {
        watchdog.telegramReceived();
    }
    // The first ticks-1 calls must all return Wait and only the last one Reconnect, so an attempt
    // one tick early or late fails the row.
    for (int tick = 1; tick < ticks; ++tick)
        QCOMPARE(watchdog.tick(), Step::Wait);
    QCOMPARE(watchdog.tick(), Step::Reconnect);
}

void TestServerLinkWatchdog::reconnectStartsTheCountAnew()
{
    ServerLinkWatchdog watchdog;
    // A counter at kThreshold is one tick from a reconnect. That tick leaves it at 0, and the next
    // one counts it to 1.
    watchdog.ReconnectVar = ServerLinkWatchdog::kThreshold;
    QCOMPARE(watchdog.tick(), Step::Reconnect);
    QCOMPARE(watchdog.ReconnectVar, 0);
    QCOMPARE(watchdog.tick(), Step::Wait);
    QCOMPARE(watchdog.ReconnectVar, 1);
}

void TestServerLinkWatchdog::balloonOnlyForAChangeSinceTheLastCheck_data()
{
    QTest::addColumn<QList<bool>>("states");   // the link state at each balloon check
    QTest::addColumn<QList<bool>>("balloons"); // whether that check shows a balloon

    // Each check compares against the state seen at the previous check, which starts as not
    // connected, so failed attempts before any success show nothing.
    QTest::newRow("failed attempts before the first success")
        << QList<bool>{false, false} << QList<bool>{false, false};
    QTest::newRow("connected, then lost") << QList<bool>{true, false} << QList<bool>{true, true};
    // A drop that healed between two checks goes unseen, because both checks see true; only the
    // first check shows a balloon.
    QTest::newRow("a drop that healed before the check")
        << QList<bool>{true, true} << QList<bool>{true, false};
}

void TestServerLinkWatchdog::balloonOnlyForAChangeSinceTheLastCheck()
{
    QFETCH(QList<bool>, states);
    QFETCH(QList<bool>, balloons);
    ServerLinkWatchdog watchdog;
    for (qsizetype i = 0; i < states.size(); ++i) {
        watchdog.setConnected(states[i]);
        QCOMPARE(watchdog.balloonDue(), balloons[i]);
        // Every check records the state it saw, whether or not it showed a balloon.
        QCOMPARE(watchdog.OldConnectionStatus, states[i]);
    }
}

void TestServerLinkWatchdog::reconnectStep_data()
{
    QTest::addColumn<bool>("raises");
    QTest::addColumn<int>("counterAfter");
    QTest::addColumn<int>("ticksToNextAttempt");

    // A connect that merely fails raises nothing: the next attempt follows 181 ticks later.
    QTest::newRow("reconnect runs or merely fails to connect")
        << false << 0 << ServerLinkWatchdog::kSilentTicksBeforeReopen;
    // An error in the reconnect step itself presets the counter: six ticks.
    QTest::newRow("reconnect raises an error")
        << true << ServerLinkWatchdog::kPreset << ServerLinkWatchdog::kTicksAfterLoss;
}

void TestServerLinkWatchdog::reconnectStep()
{
    QFETCH(bool, raises);
    QFETCH(int, counterAfter);
    QFETCH(int, ticksToNextAttempt);
    ServerLinkWatchdog watchdog;
    // After a telegram the count starts at zero, so 180 ticks pass without an attempt and the
    // 181st makes the first one.
    watchdog.telegramReceived();
    int attempts = 0;
    QStringList recovered;
    const auto reconnect = [&] {
        ++attempts;
        if (raises)
            throw std::runtime_error("no reader thread");
    };
    // runTick passes an exception thrown by the reconnect step to this callback instead of letting
    // it leave the tick.
    const auto recover = [&](const std::exception &error) {
        recovered.append(QString::fromUtf8(error.what()));
    };

    for (int tick = 1; tick <= ServerLinkWatchdog::kThreshold; ++tick)
        watchdog.runTick(reconnect, recover);
    QCOMPARE(attempts, 0);
    watchdog.runTick(reconnect, recover);
    QCOMPARE(attempts, 1);
    QCOMPARE(recovered, raises ? QStringList{QStringLiteral("no reader thread")} : QStringList());
    // A throwing reconnect leaves the counter at kPreset, so the next attempt comes after six
    // ticks. A plain one leaves it at 0, so the next attempt waits 181 ticks.
    QCOMPARE(watchdog.ReconnectVar, counterAfter);
    for (int tick = 1; tick < ticksToNextAttempt; ++tick)
        watchdog.runTick(reconnect, recover);
    QCOMPARE(attempts, 1);
    watchdog.runTick(reconnect, recover);
    QCOMPARE(attempts, 2);
}

QTEST_GUILESS_MAIN(TestServerLinkWatchdog)
#include "tst_ServerLinkWatchdog.moc"
