// The real nxproject monitor against the real simulated server playing its bus, each a process of
// its own: text and JSON lines, --count, a link that drops and comes back, Ctrl-C, and a server
// that cannot be reached.
#include "tools/norvex-sim/BusPlayer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// One bound for every wait on a process or its output.
constexpr int kTimeoutMs = 30000;

// The name each bus address has in the generated project that the simulator plays.
QHash<QString, QString> memberNames()
{
    // Keys are written as "group/address", the same form the text line shows and the test builds
    // from the JSON fields.
    QHash<QString, QString> names;
    for (const BusPlayer::Member &member : BusPlayer::members())
        names.insert(u"%1/%2"_s.arg(member.group).arg(member.address), member.name);
    return names;
}

} // namespace

class TestMonitorEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void linesForEachTelegram_data();
    void linesForEachTelegram();
    void linkThatDropsIsOpenedAgain();
    void ctrlCEndsWithExitCodeZero();
    void unreachableServerEndsWithExitCodeOne();
    void wrongCountIsAUsageError();

private:
    void simulator(const QByteArray &command);
    void startMonitor(QProcess &process, const QStringList &arguments);

    QTemporaryDir m_dir;
    QProcess m_simulator;
    QString m_port;
};

void TestMonitorEndToEnd::initTestCase()
{
    // Port 0 lets the simulator choose free ports. The members file lies in LocalDir/Demo, below
    // the --local-dir that each monitor is given, so monitors find the project Demo there.
    m_simulator.start(QStringLiteral(NX_SIM_PATH),
                      {u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s, u"--bus-members"_s,
                       m_dir.filePath(u"LocalDir/Demo/Members.xml"_s)});
    QVERIFY(m_simulator.waitForStarted(kTimeoutMs));
    const QRegularExpression listening(u"^listening on 127\\.0\\.0\\.1:(\\d+)"_s);
    QRegularExpressionMatch match;
    // Lines are read until the listening line appears. canReadLine is checked first, so a line
    // already buffered is used without waiting.
    while (!match.hasMatch()) {
        QVERIFY2(m_simulator.canReadLine() || m_simulator.waitForReadyRead(kTimeoutMs),
                 "the simulator said nothing");
        match = listening.match(QString::fromUtf8(m_simulator.readLine()));
    }
    // The port the simulator reports is the one each monitor connects to.
    m_port = match.captured(1);
    // Sent once here, before any test starts a monitor.
    simulator("bus 400 50 250");
}

void TestMonitorEndToEnd::cleanupTestCase()
{
    // The simulator is asked to end and is killed if it has not finished within the timeout.
    m_simulator.terminate();
    if (!m_simulator.waitForFinished(kTimeoutMs))
        m_simulator.kill();
}

void TestMonitorEndToEnd::simulator(const QByteArray &command)
{
    // The simulator takes its commands as lines on its standard input.
    m_simulator.write(command + '\n');
    QVERIFY(m_simulator.waitForBytesWritten(kTimeoutMs));
}

void TestMonitorEndToEnd::startMonitor(QProcess &process, const QStringList &arguments)
{
    // Every monitor uses the same host, port and local folder, and each test's own arguments are
    // appended.
    process.start(QStringLiteral(NX_PROJECT_PATH),
                  QStringList{u"monitor"_s, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, m_port,
                              u"--local-dir"_s, m_dir.filePath(u"LocalDir"_s)} +
                      arguments);
    QVERIFY(process.waitForStarted(kTimeoutMs));
}

void TestMonitorEndToEnd::linesForEachTelegram_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QStringList>("project");
    // With no project named, the monitor takes the only project in the folder. The JSON row names
    // Demo instead.
    QTest::newRow("text, the only project") << false << QStringList{};
    QTest::newRow("JSON, the project named") << true << QStringList{u"Demo"_s};
}

void TestMonitorEndToEnd::linesForEachTelegram()
{
    QFETCH(bool, json);
    QFETCH(QStringList, project);
    QProcess monitor;
    // --count 300 makes the monitor end by itself after 300 telegrams, so waitForFinished can
    // succeed.
    startMonitor(monitor, project + QStringList{u"--count"_s, u"300"_s} +
                              (json ? QStringList{u"--json"_s} : QStringList{}));
    QVERIFY(monitor.waitForFinished(kTimeoutMs));
    QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(monitor.exitCode(), 0);
    QVERIFY(monitor.readAllStandardError().contains("40 members from"));

    const QHash<QString, QString> names = memberNames();
    const QStringList lines =
        QString::fromUtf8(monitor.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 300);
    int unknown = 0;
    for (int i = 0; i < lines.size(); ++i) {
        int nr = 0;
        QString busAddress;
        QString name;
        if (json) {
            const QJsonObject object = QJsonDocument::fromJson(lines[i].toUtf8()).object();
            // Each JSON line has exactly 8 keys.
            QCOMPARE(object.keys().size(), 8);
            nr = object[u"nr"_s].toInt();
            busAddress = u"%1/%2"_s.arg(object[u"group"_s].toInt()).arg(object[u"address"_s].toInt());
            // A null name stands for an unknown member, so it is mapped to the text the plain
            // output shows.
            name = object[u"name"_s].isNull() ? u"Undefined Member"_s : object[u"name"_s].toString();
            QVERIFY(QStringList({u"Set"_s, u"Reset"_s, u"Toggle"_s})
                        .contains(object[u"functionText"_s].toString()));
            QVERIFY(object[u"time"_s].toString().contains(u'.'));
        } else {
            // A text line holds the right-aligned number, the time with milliseconds,
            // group/address, the function and the name.
            const QRegularExpression line(
                u"^ *(\\d+)  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  (\\d+/\\d+) +(Set|Reset|Toggle) +(.+)$"_s);
            const QRegularExpressionMatch match = line.match(lines[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
            nr = match.captured(1).toInt();
            busAddress = match.captured(2);
            name = match.captured(4);
        }
        // Telegrams are numbered from 1 without gaps.
        QCOMPARE(nr, i + 1);
        QCOMPARE(name, names.value(busAddress, u"Undefined Member"_s));
        unknown += name == u"Undefined Member"_s;
    }
    // The simulator plays an unknown module now and then: both kinds were seen.
    QVERIFY(unknown > 0 && unknown < 300);
}

void TestMonitorEndToEnd::linkThatDropsIsOpenedAgain()
{
    QProcess monitor;
    startMonitor(monitor, {u"--count"_s, u"600"_s});
    // The first output shows that the monitor is connected before the simulator drops the link.
    QTRY_VERIFY_WITH_TIMEOUT(monitor.bytesAvailable() > 0, kTimeoutMs);
    simulator("close");
    QVERIFY(monitor.waitForFinished(kTimeoutMs));
    QCOMPARE(monitor.exitCode(), 0);
    const QByteArray errors = monitor.readAllStandardError();
    QVERIFY2(errors.contains("dropped; reconnecting") && errors.contains("connected again"),
             errors.constData());
    // The count of 600 still holds across the reconnection, so no line is lost or repeated.
    QCOMPARE(monitor.readAllStandardOutput().count('\n'), 600);
}

void TestMonitorEndToEnd::ctrlCEndsWithExitCodeZero()
{
    QProcess monitor;
    startMonitor(monitor, {});
    QTRY_VERIFY_WITH_TIMEOUT(monitor.bytesAvailable() > 0, kTimeoutMs);
    // SIGINT is sent as Ctrl-C would send it, using the POSIX kill call.
    QCOMPARE(::kill(pid_t(monitor.processId()), SIGINT), 0);
    QVERIFY(monitor.waitForFinished(kTimeoutMs));
    QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(monitor.exitCode(), 0);
    const QByteArray output = monitor.readAllStandardOutput();
    // Being stopped mid-stream still leaves whole lines, with the first number right-aligned in a
    // field of 7.
    QVERIFY(output.endsWith('\n'));
    QVERIFY(output.startsWith("      1  "));
}

void TestMonitorEndToEnd::unreachableServerEndsWithExitCodeOne()
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Listening and then closing gives a local port that nothing listens on.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    QProcess monitor;
    monitor.start(QStringLiteral(NX_PROJECT_PATH), {u"monitor"_s, u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                                                    port, u"--local-dir"_s, m_dir.filePath(u"LocalDir"_s)});
    QVERIFY(monitor.waitForFinished(kTimeoutMs));
    QCOMPARE(monitor.exitCode(), 1);
    // The failure prints nothing on standard output, and the error names the host and port.
    QCOMPARE(monitor.readAllStandardOutput(), QByteArray());
    QVERIFY(monitor.readAllStandardError().startsWith(
        u"nxproject: cannot reach the telegram stream at 127.0.0.1:%1: "_s.arg(port).toUtf8()));
}

void TestMonitorEndToEnd::wrongCountIsAUsageError()
{
    QProcess monitor;
    startMonitor(monitor, {u"--count"_s, u"0"_s});
    QVERIFY(monitor.waitForFinished(kTimeoutMs));
    // A count of 0 is outside the allowed range and is a usage error, code 2.
    QCOMPARE(monitor.exitCode(), 2);
    QVERIFY(monitor.readAllStandardError().contains("--count takes a number from 1"));
}

QTEST_GUILESS_MAIN(TestMonitorEndToEnd)
#include "tst_MonitorEndToEnd.moc"
