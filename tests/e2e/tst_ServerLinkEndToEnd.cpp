// The real program in a temporary program folder against the simulated Norvex server, with a
// fake logind on a private bus standing in for the system bus.
#include "serverlink/LinkLogLines.h"
#include "tests/support/FakeLogind.h"
#include "tools/testkit/EndToEndRun.h"
#include "tools/testkit/PrivateBus.h"

#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

class TestServerLinkEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connectsPowersOffOnTheChosenTelegramAndReconnects();
    void wakeUpOpensTheLinkAnewAtOnce();
    void secondStartEndsAndLeavesTheFirstRunning();

private:
    bool waitForLogindCalls(int count, int timeoutMs);

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeLogind> m_logind;
    QProcessEnvironment m_environment;
    // Last, so that the program stops before the bus it talks to.
    EndToEndRun m_run{QStringLiteral(NX_PROGRAM_PATH), QStringLiteral(NX_SIM_PATH)};
};

void TestServerLinkEndToEnd::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
    m_logind = std::make_unique<FakeLogind>(m_bus->address());
    QVERIFY(m_logind->registered());

    QVERIFY2(m_run.startSimulator(), qPrintable(m_run.error()));
    QVERIFY2(m_run.installProgram(u"[SDAction]\nGroup=5\nAddress=0\nFunction=Reset\n"_s),
             qPrintable(m_run.error()));
}

bool TestServerLinkEndToEnd::waitForLogindCalls(int count, int timeoutMs)
{
    return m_run.waitUntil([&] { return m_logind->calls().size() >= count; }, timeoutMs);
}

void TestServerLinkEndToEnd::connectsPowersOffOnTheChosenTelegramAndReconnects()
{
    QProcessEnvironment environment = m_run.environment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_bus->address());
    // Only a bus that this test started may stand for the system bus: nothing may reach a real logind.
    QVERIFY2(m_bus->isOwnAddress(environment.value(u"DBUS_SYSTEM_BUS_ADDRESS"_s)),
             "refusing to run the program against a bus that is not the test's own");
    QVERIFY2(m_run.startProgram(environment), qPrintable(m_run.error()));
    m_environment = environment;

    // The first attempt comes on the watchdog's sixth tick.
    const qint64 untilConnected = m_run.waitForLogLine(LinkLogLines::ClientConnected, 1, 15000);
    QVERIFY2(untilConnected >= 0, qPrintable(m_run.logText()));
    QVERIFY2(untilConnected > 4000 && untilConnected < 12000, qPrintable(QString::number(untilConnected)));

    // Handled in order: had the first telegram matched, logind would see two of each call.
    QVERIFY(m_run.simulator("send 5 1 Reset"));
    QVERIFY(m_run.simulator("send 5 0 Reset"));
    QVERIFY(waitForLogindCalls(2, 10000));
    QCOMPARE(m_logind->calls(), QStringList({u"CanPowerOff"_s, u"PowerOff(false)"_s}));
    QVERIFY(m_run.simulator("send 5 0 Set"));
    waitForLogindCalls(3, 500);
    QCOMPARE(m_logind->calls(), QStringList({u"CanPowerOff"_s, u"PowerOff(false)"_s}));

    // A link that the server closes is noticed by the link check and opened again six ticks later.
    const int disconnects = int(m_run.log().count(LinkLogLines::ClientDisconnected));
    QVERIFY(m_run.simulator("close"));
    QVERIFY(m_run.waitForLogLine(LinkLogLines::ClientDisconnected, disconnects + 1, 5000) >= 0);
    const qint64 untilReconnected = m_run.waitForLogLine(LinkLogLines::ClientConnected, 2, 15000);
    QVERIFY2(untilReconnected >= 0, qPrintable(m_run.logText()));
    QVERIFY2(untilReconnected > 4000 && untilReconnected < 9000,
             qPrintable(QString::number(untilReconnected)));
    QCOMPARE(m_run.programState(), QProcess::Running);
}

// logind announces the wake-up on the system bus; the program does not wait for its link check.
void TestServerLinkEndToEnd::wakeUpOpensTheLinkAnewAtOnce()
{
    const int connects = int(m_run.log().count(LinkLogLines::ClientConnected));
    QVERIFY(connects >= 2);
    QVERIFY(m_logind->emitPrepareForSleep(true));
    QVERIFY(m_logind->emitPrepareForSleep(false));
    QVERIFY2(m_run.waitForLogLine(u"Resumed from sleep: the link to the server is opened anew"_s, 1, 5000) >=
                 0,
             qPrintable(m_run.logText()));
    const qint64 untilReconnected = m_run.waitForLogLine(LinkLogLines::ClientConnected, connects + 1, 5000);
    QVERIFY2(untilReconnected >= 0 && untilReconnected < 3000, qPrintable(m_run.logText()));
    QCOMPARE(m_run.log().count(u"Resumed from sleep: the link to the server is opened anew"_s), 1);
}

void TestServerLinkEndToEnd::secondStartEndsAndLeavesTheFirstRunning()
{
    const int connects = int(m_run.log().count(LinkLogLines::ClientConnected));
    QProcess second;
    second.setProcessEnvironment(m_environment);
    second.setWorkingDirectory(m_run.programDir().path());
    second.start(m_run.programDir().file(u"NXSXEServerMessages"_s), {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(said.contains(u"Already running on this display: its window was brought to the front"_s),
             qPrintable(said));
    // No second link: the first instance keeps its one connection and runs on.
    m_run.waitUntil([] { return false; }, 1000);
    QCOMPARE(int(m_run.log().count(LinkLogLines::ClientConnected)), connects);
    QCOMPARE(m_run.programState(), QProcess::Running);
}

QTEST_MAIN(TestServerLinkEndToEnd)
#include "tst_ServerLinkEndToEnd.moc"
