// logind's sleep signal, sent by a fake logind on a bus of the test's own.
#include "platform/os/LogindSleep.h"
#include "tests/support/FakeLogind.h"
#include "tools/testkit/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Each case registers a FakeLogind on the private bus and opens its own connection, named "sleep-"
// plus a running count.
class TestLogindSleep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reportsSleepAndWakeUp_data();
    void reportsSleepAndWakeUp();
    void ignoresTheSignalFromAnyoneButLogind();
    void withoutABusItListensToNothing();

private:
    std::unique_ptr<PrivateBus> m_bus;
    int m_connections = 0;
};

void TestLogindSleep::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
}

void TestLogindSleep::reportsSleepAndWakeUp_data()
{
    // Each true in the list is sent as PrepareForSleep(true) and each false as
    // PrepareForSleep(false); the other two columns count the signals expected.
    QTest::addColumn<QList<bool>>("signals_");
    QTest::addColumn<int>("sleeps");
    QTest::addColumn<int>("wakeUps");
    QTest::newRow("a night's sleep") << QList<bool>{true, false} << 1 << 1;
    QTest::newRow("two wake-ups") << QList<bool>{true, false, true, false} << 2 << 2;
    // A false with no true before it still counts as a wake-up: 0 sleeps, 1 resume.
    QTest::newRow("a wake-up alone") << QList<bool>{false} << 0 << 1;
}

void TestLogindSleep::reportsSleepAndWakeUp()
{
    QFETCH(QList<bool>, signals_);
    QFETCH(int, sleeps);
    QFETCH(int, wakeUps);
    FakeLogind logind(m_bus->address());
    QVERIFY(logind.registered());
    // The raised counter keeps each connection name new, so no case reuses a connection left from
    // an earlier one.
    LogindSleep sleep(QDBusConnection::connectToBus(m_bus->address(), u"sleep-%1"_s.arg(++m_connections)));
    QVERIFY(sleep.listening());
    QSignalSpy goingToSleep(&sleep, &LogindSleep::goingToSleep);
    QSignalSpy resumed(&sleep, &LogindSleep::resumed);
    for (bool start : signals_)
        QVERIFY(logind.emitPrepareForSleep(start));
    // Every row ends with a false, so once the last resume has arrived the earlier signals have
    // too, and goingToSleep needs no further wait.
    QTRY_COMPARE(resumed.count(), wakeUps);
    QCOMPARE(goingToSleep.count(), sleeps);
}

void TestLogindSleep::ignoresTheSignalFromAnyoneButLogind()
{
    FakeLogind logind(m_bus->address());
    LogindSleep sleep(QDBusConnection::connectToBus(m_bus->address(), u"sleep-%1"_s.arg(++m_connections)));
    QSignalSpy resumed(&sleep, &LogindSleep::resumed);
    // A second connection has its own unique bus name and sends the same signal on logind's path
    // and interface; only the sender tells the two apart.
    QDBusConnection stranger = QDBusConnection::connectToBus(m_bus->address(), u"stranger"_s);
    QDBusMessage forged = QDBusMessage::createSignal(
        u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
    forged << false;
    QVERIFY(stranger.send(forged));
    // logind's own signal, sent after the forged one, is the only one that counts.
    QVERIFY(logind.emitPrepareForSleep(false));
    QTRY_COMPARE(resumed.count(), 1);
    // After logind's signal has counted, the extra wait gives a late delivery of the forged one
    // time to show up as a second count.
    QTest::qWait(100);
    QCOMPARE(resumed.count(), 1);
    QDBusConnection::disconnectFromBus(u"stranger"_s);
}

void TestLogindSleep::withoutABusItListensToNothing()
{
    // The address names a socket that does not exist, so the connection fails and nothing can be
    // subscribed.
    LogindSleep sleep(QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"no-bus"_s));
    QVERIFY(!sleep.listening());
}

QTEST_MAIN(TestLogindSleep)
#include "tst_LogindSleep.moc"
