/*
 * Tests LogindPower against a FakeLogind on a private bus that initTestCase starts once for all
 * cases. Each case opens its caller connection through callerBus, and cleanup disconnects the one
 * named after the current count. Asking for the shutdown privilege must call CanPowerOff only,
 * succeed on "yes" and raise PowerError naming any other answer, or raise when no logind is on the
 * bus. Dropping the privilege, or naming another one, must make no call at all. PowerOff must call
 * logind with interaction off, and must log rather than raise when nothing answers.
 */
#include "platform/os/LogindPower.h"
#include "tests/support/FakeLogind.h"
#include "tests/support/LogRecorder.h"
#include "tools/testkit/PrivateBus.h"

#include <QDBusConnection>
#include <QTest>

using namespace Qt::StringLiterals;

// Every case talks to a fake logind on a bus of the test's own, never to the system bus.
class TestLogindPower : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void privilegeIsAvailableWhenLogindAnswersYes();
    void otherAnswersRaiseAndNameTheAnswer_data();
    void otherAnswersRaiseAndNameTheAnswer();
    void missingLogindRaises();
    void droppingThePrivilegeAsksNothing();
    void unknownPrivilegeRaises();
    void powerOffIsForcedWithoutInteraction();

private:
    // Each call opens a connection under a new name: the counter is raised before use, so the
    // first is "caller-1".
    QDBusConnection callerBus();

    std::unique_ptr<PrivateBus> m_bus;
    // A fresh name per case matters because Qt hands back the existing connection when a name is
    // reused.
    int m_connections = 0;
};

void TestLogindPower::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    // Every case depends on this address, so a bus that failed to start stops the run with its own
    // error text.
    QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
}

void TestLogindPower::cleanup()
{
    // Only the connection named after the current count is dropped, which is the one opened last.
    QDBusConnection::disconnectFromBus(u"caller-%1"_s.arg(m_connections));
}

QDBusConnection TestLogindPower::callerBus()
{
    return QDBusConnection::connectToBus(m_bus->address(), u"caller-%1"_s.arg(++m_connections));
}

void TestLogindPower::privilegeIsAvailableWhenLogindAnswersYes()
{
    FakeLogind logind(m_bus->address(), u"yes"_s);
    QVERIFY(logind.registered());
    LogindPower power(callerBus());
    QVERIFY(power.SetProcessPrivilege(u"SeShutdownPrivilege"_s, true));
    // CanPowerOff is the only call made, so granting the privilege does not power anything off.
    QCOMPARE(logind.calls(), QStringList{u"CanPowerOff"_s});
}

void TestLogindPower::otherAnswersRaiseAndNameTheAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("challenge") << u"challenge"_s;
    QTest::newRow("no") << u"no"_s;
    QTest::newRow("na") << u"na"_s;
}

void TestLogindPower::otherAnswersRaiseAndNameTheAnswer()
{
    QFETCH(QString, answer);
    FakeLogind logind(m_bus->address(), answer);
    QVERIFY(logind.registered());
    LogindPower power(callerBus());
    try {
        power.SetProcessPrivilege(u"SeShutdownPrivilege"_s, true);
        QFAIL("the privilege step did not raise");
    } catch (const PowerError &error) {
        // The message must carry the answer logind gave, for example "challenge" for the first
        // row.
        QVERIFY(QString::fromStdString(error.what()).contains(answer));
    }
}

void TestLogindPower::missingLogindRaises()
{
    // No FakeLogind is created here, so nothing on the private bus answers.
    LogindPower power(callerBus());
    QVERIFY_THROWS_EXCEPTION(PowerError, power.SetProcessPrivilege(u"SeShutdownPrivilege"_s, true));
}

void TestLogindPower::droppingThePrivilegeAsksNothing()
{
    // No answer is given to the fake here; the case passes only if no method reaches it.
    FakeLogind logind(m_bus->address());
    LogindPower power(callerBus());
    QVERIFY(power.SetProcessPrivilege(u"SeShutdownPrivilege"_s, false));
    QVERIFY(logind.calls().isEmpty());
}

void TestLogindPower::unknownPrivilegeRaises()
{
    FakeLogind logind(m_bus->address());
    LogindPower power(callerBus());
    // Any privilege other than SeShutdownPrivilege must be refused before any bus call, since
    // calls stays empty.
    QVERIFY_THROWS_EXCEPTION(PowerError, power.SetProcessPrivilege(u"SeBackupPrivilege"_s, true));
    QVERIFY(logind.calls().isEmpty());
}

void TestLogindPower::powerOffIsForcedWithoutInteraction()
{
    LogRecorder log;
    {
        // The fake lives only in this block, so the second half runs with no logind on the bus.
        FakeLogind logind(m_bus->address());
        LogindPower power(callerBus());
        power.PowerOff();
        // The fake records the call with its argument, so false here means no interactive
        // authorization was asked for.
        QCOMPARE(logind.calls(), QStringList{u"PowerOff(false)"_s});
        QVERIFY(log.messages().isEmpty());
    }
    // Without logind the refusal is logged, not raised.
    LogindPower power(callerBus());
    power.PowerOff();
    QCOMPARE(log.messages().size(), 1);
    // Exactly one message is logged, and it begins with the fixed prefix.
    QVERIFY(log.messages().first().startsWith(u"PowerOff refused: "_s));
}

QTEST_MAIN(TestLogindPower)
#include "tst_LogindPower.moc"
