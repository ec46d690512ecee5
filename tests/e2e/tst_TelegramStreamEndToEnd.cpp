// The real program against a hostile simulated server: a stray byte before ordinary telegrams and a
// flood of telegrams. A fake logind on a private bus stands in for the system bus, so a power-off
// could only ever be recorded.
#include "serverlink/LinkLogLines.h"
#include "tests/support/FakeLogind.h"
#include "tools/testkit/EndToEndRun.h"
#include "tools/testkit/PrivateBus.h"
#include "tools/testkit/ProcessMemory.h"

#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestTelegramStreamEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void strayByteIsDroppedAndCannotPowerOff();
    void floodKeepsMemoryFlatAndThePairingIntact();

private:
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeLogind> m_logind;
    // Last, so that the program stops before the bus it talks to.
    EndToEndRun m_run{QStringLiteral(NX_PROGRAM_PATH), QStringLiteral(NX_SIM_PATH)};
};

void TestTelegramStreamEndToEnd::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
    m_logind = std::make_unique<FakeLogind>(m_bus->address());
    QVERIFY(m_logind->registered());
    // Every client gets the byte 07 alone as it connects.
    QVERIFY2(m_run.startSimulator({u"--stray-byte"_s, u"7"_s}), qPrintable(m_run.error()));
    QVERIFY2(m_run.installProgram(u"[SDAction]\nGroup=5\nAddress=0\nFunction=Reset\n"_s),
             qPrintable(m_run.error()));

    QProcessEnvironment environment = m_run.environment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_bus->address());
    QVERIFY2(m_bus->isOwnAddress(environment.value(u"DBUS_SYSTEM_BUS_ADDRESS"_s)),
             "refusing to run the program against a bus that is not the test's own");
    // Under AddressSanitizer freed memory waits in a quarantine of up to 256 MB, which would hide
    // whether the program's own memory stays flat; a small one keeps the checks on.
    const QString sanitizer = environment.value(u"ASAN_OPTIONS"_s);
    environment.insert(u"ASAN_OPTIONS"_s,
                       sanitizer + (sanitizer.isEmpty() ? u""_s : u":"_s) + u"quarantine_size_mb=4"_s);
    QVERIFY2(m_run.startProgram(environment), qPrintable(m_run.error()));
    QVERIFY2(m_run.waitForLogLine(LinkLogLines::ClientConnected, 1, 15000) >= 0, qPrintable(m_run.logText()));
}

// 01 00 and 15 01 are ordinary telegrams; one byte off behind the stray 07 they would read 07 01,
// 00 15 (the power-off telegram of these settings) and 01.
void TestTelegramStreamEndToEnd::strayByteIsDroppedAndCannotPowerOff()
{
    // A short real wait: the stray byte must have waited longer than a second.
    m_run.waitUntil([] { return false; }, 1300);
    QVERIFY(m_run.simulator("raw 01 00 15 01"));
    const QString dropped = LinkLogLines::TelegramReaderPrefix + u"dropped the lone byte 07"_s;
    QVERIFY2(m_run.waitUntil(
                 [&] {
                     return std::any_of(m_run.log().cbegin(), m_run.log().cend(),
                                        [&](const QString &line) { return line.startsWith(dropped); });
                 },
                 5000),
             qPrintable(m_run.logText()));
    m_run.waitUntil([] { return false; }, 500);
    QCOMPARE(m_logind->calls(), QStringList());
    QCOMPARE(m_run.programState(), QProcess::Running);
}

// Ten megabytes a second of valid telegrams: the program's memory stays flat, it stays connected,
// says at most once that it is behind, and the telegram after the flood is read in step.
void TestTelegramStreamEndToEnd::floodKeepsMemoryFlatAndThePairingIntact()
{
    const int connects = int(m_run.log().count(LinkLogLines::ClientConnected));
    QVERIFY(m_run.simulator("flood 10000000"));
    m_run.waitUntil([] { return false; }, 1000);
    const qint64 before = ProcessMemory::residentKiB(m_run.programId());
    QVERIFY(before > 0);
    qint64 largest = before;
    for (int i = 0; i < 12; ++i) {
        m_run.waitUntil([] { return false; }, 500);
        largest = std::max(largest, ProcessMemory::residentKiB(m_run.programId()));
    }
    QVERIFY(m_run.simulator("flood off"));
    qInfo("RSS under a flood of 10 MB/s: %lld KiB after 1 s, at most %lld KiB over the next 6 s", before,
          largest);
    QVERIFY2(largest - before < 16 * 1024,
             qPrintable(u"RSS grew from %1 KiB to %2 KiB under the flood"_s.arg(before).arg(largest)));
    QVERIFY(m_run.simulator("send 5 0 Reset"));
    QVERIFY2(m_run.waitUntil([&] { return m_logind->calls().size() >= 2; }, 30000),
             qPrintable(m_run.logText()));
    QCOMPARE(m_logind->calls(), QStringList({u"CanPowerOff"_s, u"PowerOff(false)"_s}));
    QCOMPARE(int(m_run.log().count(LinkLogLines::ClientConnected)), connects);
    QVERIFY(m_run.log().filter(u"telegrams arrive faster than they are handled"_s).size() <= 1);
}

QTEST_MAIN(TestTelegramStreamEndToEnd)
#include "tst_TelegramStreamEndToEnd.moc"
