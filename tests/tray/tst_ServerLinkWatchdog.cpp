/*
 * Checks ServerLinkWatchdog on its own, with no window or event loop. tick() returns Wait until
 * the counter is due and then Reconnect. telegramReceived and linkLost set where the count starts.
 * balloonDue reports whether the link state changed since the previous check, after which
 * OldConnectionStatus holds the state just set.
 */
#include "tray/link/ServerLinkWatchdog.h"

#include <QTest>

using Step = ServerLinkWatchdog::Step;

class TestServerLinkWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void ticksUntilReconnect_data();
    void ticksUntilReconnect();
    void reconnectStartsTheCountAnew();
    void balloonOnlyForAChangeSinceTheLastCheck_data();
    void balloonOnlyForAChangeSinceTheLastCheck();
};

void TestServerLinkWatchdog::ticksUntilReconnect_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("ticks");

    QTest::newRow("at creation: six ticks") << QStringLiteral("created") << 6;
    QTest::newRow("after a lost link: six ticks") << QStringLiteral("lost") << 6;
    QTest::newRow("after a telegram: 181 silent ticks") << QStringLiteral("telegram") << 181;
}

void TestServerLinkWatchdog::ticksUntilReconnect()
{
    QFETCH(QString, start);
    QFETCH(int, ticks);
    ServerLinkWatchdog watchdog;
    if (start == u"lost") {
        // The telegram comes first, so the test shows that linkLost's preset overrides the count a
        // telegram starts.
        watchdog.telegramReceived();
        watchdog.linkLost();
    } else if (start == u"telegram") {
        watchdog.telegramReceived();
    }
    for (int tick = 1; tick < ticks; ++tick)
        QCOMPARE(watchdog.tick(), Step::Wait);
    QCOMPARE(watchdog.tick(), Step::Reconnect);
}

void TestServerLinkWatchdog::reconnectStartsTheCountAnew()
{
    ServerLinkWatchdog watchdog;
    // Starting exactly at kThreshold, one tick reconnects and clears the counter, and the next
    // tick counts from 1.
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

    // The first row shows no balloon at the start, so OldConnectionStatus begins as not connected.
    // A check that still sees connected after a drop has healed shows none either.
    QTest::newRow("failed attempts before the first success")
        << QList<bool>{false, false} << QList<bool>{false, false};
    QTest::newRow("connected, then lost") << QList<bool>{true, false} << QList<bool>{true, true};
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
        QCOMPARE(watchdog.OldConnectionStatus, states[i]);
    }
}

QTEST_GUILESS_MAIN(TestServerLinkWatchdog)
#include "tst_ServerLinkWatchdog.moc"
