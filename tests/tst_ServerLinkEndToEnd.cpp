// The real program in a temporary program folder against the simulated Norvex server, with a
// fake logind on a private bus standing in for the system bus.
#include "support/FakeLogind.h"
#include "support/PrivateBus.h"
#include "support/TempProgramDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class TestServerLinkEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectsPowersOffOnTheChosenTelegramAndReconnects();

private:
    void simulator(const QByteArray &command);
    // Waits until the program has logged line count times; returns the time it took in ms.
    qint64 waitForLogLine(const QString &line, int count, int timeoutMs);
    bool waitForLogindCalls(int count, int timeoutMs);
    void readProgramLog();

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeLogind> m_logind;
    TempProgramDir m_programDir;
    QProcess m_simulator;
    QProcess m_program;
    QStringList m_programLog;
};

void TestServerLinkEndToEnd::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
    m_logind = std::make_unique<FakeLogind>(m_bus->address());
    QVERIFY(m_logind->registered());

    m_simulator.start(QStringLiteral(NX_SIM_PATH), {u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s});
    QVERIFY(m_simulator.waitForStarted(5000));
    QVERIFY(m_simulator.waitForReadyRead(5000));
    const QString listening = QString::fromUtf8(m_simulator.readLine()).trimmed();
    const QRegularExpressionMatch port = QRegularExpression(u"^listening on 127\\.0\\.0\\.1:(\\d+)$"_s).match(listening);
    QVERIFY2(port.hasMatch(), qPrintable(listening));

    const QString program = m_programDir.file(u"NXSXEServerMessages"_s);
    QVERIFY(QFile::copy(QStringLiteral(NX_PROGRAM_PATH), program));
    m_programDir.write(u"NXMessages.ini"_s,
                       u"[Server]\nHost=127.0.0.1\nPort=%1\n[SDAction]\nGroup=5\nAddress=0\nFunction=Reset\n"_s
                           .arg(port.captured(1))
                           .toUtf8());
}

void TestServerLinkEndToEnd::cleanupTestCase()
{
    for (QProcess *process : {&m_program, &m_simulator}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

void TestServerLinkEndToEnd::simulator(const QByteArray &command)
{
    m_simulator.write(command + '\n');
    QVERIFY(m_simulator.waitForBytesWritten(5000));
}

void TestServerLinkEndToEnd::readProgramLog()
{
    m_program.waitForReadyRead(50);
    while (m_program.canReadLine()) {
        QString logged = QString::fromUtf8(m_program.readLine()).trimmed();
        logged.remove(QRegularExpression(u"^norvex: "_s));
        m_programLog.append(logged);
    }
}

qint64 TestServerLinkEndToEnd::waitForLogLine(const QString &line, int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (m_programLog.count(line) < count && waited.elapsed() < timeoutMs)
        readProgramLog();
    return m_programLog.count(line) >= count ? waited.elapsed() : -1;
}

// Polls without running this thread's event loop, which the fake logind does not need.
bool TestServerLinkEndToEnd::waitForLogindCalls(int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (m_logind->calls().size() < count && waited.elapsed() < timeoutMs)
        readProgramLog();
    return m_logind->calls().size() >= count;
}

void TestServerLinkEndToEnd::connectsPowersOffOnTheChosenTelegramAndReconnects()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QT_LOGGING_RULES"_s, u"norvex.info=true"_s);
    environment.insert(u"HOME"_s, m_programDir.path());
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_bus->address());
    // Only a bus that this test started may stand for the system bus: nothing may reach a real logind.
    QVERIFY2(m_bus->isOwnAddress(environment.value(u"DBUS_SYSTEM_BUS_ADDRESS"_s)),
             "refusing to run the program against a bus that is not the test's own");
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_program.setReadChannel(QProcess::StandardError);
    m_program.setWorkingDirectory(m_programDir.path());
    m_program.start(m_programDir.file(u"NXSXEServerMessages"_s), {});
    QVERIFY(m_program.waitForStarted(5000));

    // The first attempt comes on the watchdog's sixth tick.
    const qint64 untilConnected = waitForLogLine(u"ClientConnected"_s, 1, 15000);
    QVERIFY2(untilConnected >= 0, qPrintable(m_programLog.join(u'\n')));
    QVERIFY2(untilConnected > 4000 && untilConnected < 12000, qPrintable(QString::number(untilConnected)));

    // Handled in order: had the first telegram matched, logind would see two of each call.
    simulator("send 5 1 Reset");
    simulator("send 5 0 Reset");
    QVERIFY(waitForLogindCalls(2, 10000));
    QCOMPARE(m_logind->calls(), QStringList({u"CanPowerOff"_s, u"PowerOff(false)"_s}));
    simulator("send 5 0 Set");
    waitForLogindCalls(3, 500);
    QCOMPARE(m_logind->calls(), QStringList({u"CanPowerOff"_s, u"PowerOff(false)"_s}));

    // A link that the server closes is noticed by the link check and opened again six ticks later.
    const int disconnects = int(m_programLog.count(u"ClientDisconnected"_s));
    simulator("close");
    QVERIFY(waitForLogLine(u"ClientDisconnected"_s, disconnects + 1, 5000) >= 0);
    const qint64 untilReconnected = waitForLogLine(u"ClientConnected"_s, 2, 15000);
    QVERIFY2(untilReconnected >= 0, qPrintable(m_programLog.join(u'\n')));
    QVERIFY2(untilReconnected > 4000 && untilReconnected < 9000, qPrintable(QString::number(untilReconnected)));
    QCOMPARE(m_program.state(), QProcess::Running);
}

QTEST_MAIN(TestServerLinkEndToEnd)
#include "tst_ServerLinkEndToEnd.moc"
