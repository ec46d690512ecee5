/*
 * Runs the built nxproject and simulator programs as separate processes, at the paths
 * NX_PROJECT_PATH and NX_SIM_PATH. initTestCase writes a whole project into an on-disk
 * ProjectStore, starts the simulator on free ports, reads those ports from its output and writes
 * them into a settings file. The simulator, the store and LocalDir are shared by all test
 * functions, so the second pull in pullThenPush finds the files the first one fetched. nxproject
 * runs the client with the shared settings and LocalDir, and cleanupTestCase stops the simulator.
 */
#include "tools/norvex-sim/ProjectStore.h"

#include "platform/core/IniFile.h"
#include "project/sync/FileNames.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Group = ProjectStore::Group;

namespace {

// Upper bound for starting, waiting for output from, and finishing either process.
constexpr int kTimeoutMs = 30000;

// Each file's content names the file it belongs to, so a file written under the wrong name fails
// its comparison.
QByteArray content(const QString &what)
{
    return (u"<DATAPACKET>"_s + what + u"</DATAPACKET>"_s).toUtf8();
}

} // namespace

using testfiles::readFile;

// The real nxproject against the real simulated server, each a process of its own: a generated
// project pulled over TCP, changed, and pushed back over HTTP.
class TestSyncEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pullThenPush();
    void helpAndVersionAnswerOnTheOutput_data();
    void helpAndVersionAnswerOnTheOutput();
    void aFileSizeLimitIsSaidPlainly();

private:
    // Returns the exit code, or -1 if the process does not finish within kTimeoutMs or does not
    // exit normally; output gets stdout followed by stderr.
    int nxproject(const QStringList &arguments, QString *output, int fileSizeLimit = 0);

    QTemporaryDir m_dir;
    QProcess m_simulator;
    QString m_settings;
};

void TestSyncEndToEnd::initTestCase()
{
    // A whole project: 34 project files, two mobile-app and one touch-screen configuration, server data.
    ProjectStore store(m_dir.filePath(u"store"_s));
    for (int nr = 0; nr < FileNames::kProjectFileCount; ++nr)
        store.putProjectFile(u"Villa"_s, nr, content(FileNames::ProjectFileName(nr)), nr % 4);
    for (const QString &name : {u"iPad"_s, u"iPhone"_s}) {
        store.putConfiguration(u"Villa"_s, Group::Mobiel, name, 3);
        for (int nr = 0; nr < FileNames::kMobielFileCount; ++nr)
            store.putConfigurationFile(u"Villa"_s, Group::Mobiel, name, nr,
                                       content(name + FileNames::MobielFileName(nr)));
    }
    store.putConfiguration(u"Villa"_s, Group::Touch, u"Hal"_s, 8);
    for (int nr = 0; nr < FileNames::kTouchFileCount; ++nr)
        store.putConfigurationFile(u"Villa"_s, Group::Touch, u"Hal"_s, nr,
                                   content(FileNames::TouchFileName(nr)));
    store.putServerDataFile(u"Villa"_s, 0, content(u"WOL"_s), 1);
    store.putServerDataFile(u"Villa"_s, 1, content(u"React"_s), 2);

    m_simulator.start(QStringLiteral(NX_SIM_PATH),
                      {u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s, u"--store"_s,
                       m_dir.filePath(u"store"_s), u"--remote-tcp-port"_s, u"0"_s, u"--remote-http-port"_s,
                       u"0"_s});
    QVERIFY(m_simulator.waitForStarted(kTimeoutMs));
    // Lines before the one that announces both ports are read and skipped; if no output arrives
    // within the timeout, the test case fails.
    const QRegularExpression ports(
        u"^remote methods on tcp 127\\.0\\.0\\.1:(\\d+) and http 127\\.0\\.0\\.1:(\\d+)"_s);
    QRegularExpressionMatch match;
    while (!match.hasMatch()) {
        QVERIFY2(m_simulator.canReadLine() || m_simulator.waitForReadyRead(kTimeoutMs),
                 "the simulator said nothing");
        match = ports.match(QString::fromUtf8(m_simulator.readLine()));
    }
    m_settings = m_dir.filePath(u"nxs.ini"_s);
    IniFile ini(m_settings);
    ini.writeString(u"DataSnap"_s, u"TCPHost"_s, u"127.0.0.1"_s);
    // The captured port numbers are written as they appear in the simulator's output line.
    ini.writeString(u"DataSnap"_s, u"TCPPort"_s, match.captured(1));
    ini.writeString(u"DataSnap"_s, u"HTTPHost"_s, u"127.0.0.1"_s);
    ini.writeString(u"DataSnap"_s, u"HTTPPort"_s, match.captured(2));
}

void TestSyncEndToEnd::cleanupTestCase()
{
    // Asks the simulator to stop, and kills it only if it is still running after the timeout.
    m_simulator.terminate();
    if (!m_simulator.waitForFinished(kTimeoutMs))
        m_simulator.kill();
}

// fileSizeLimit: the largest file nxproject may write, in bytes, as "ulimit -f" sets it (0: none).
int TestSyncEndToEnd::nxproject(const QStringList &arguments, QString *output, int fileSizeLimit)
{
    QProcess process;
    if (fileSizeLimit > 0) {
        // The modifier runs in the child before nxproject starts and sets both the soft and the
        // hard RLIMIT_FSIZE to the limit.
        process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(QStringLiteral(NX_PROJECT_PATH),
                  arguments + QStringList{u"--settings"_s, m_settings, u"--local-dir"_s,
                                          m_dir.filePath(u"LocalDir"_s)});
    if (!process.waitForFinished(kTimeoutMs))
        return -1;
    *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // A crash or a signal ends with -1 rather than the exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestSyncEndToEnd::pullThenPush()
{
    QString output;
    QCOMPARE(nxproject({u"pull"_s, u"Villa"_s}, &output), 0);
    // 64 files are fetched in all: 34 project files, the three configurations' files and the two
    // server data files.
    QVERIFY2(output.contains(u"pull Villa with 127.0.0.1:"_s) && output.contains(u"64 fetched"_s),
             qPrintable(output));
    const QString project = m_dir.filePath(u"LocalDir/Villa/"_s);
    for (int nr = 0; nr < FileNames::kProjectFileCount; ++nr)
        QCOMPARE(readFile(project + FileNames::ProjectFileName(nr)), content(FileNames::ProjectFileName(nr)));
    QCOMPARE(readFile(project + u"Mobiel/iPhone/iPhoneNav.xml"_s), content(u"iPhoneiPhoneNav.xml"_s));
    QCOMPARE(readFile(project + u"Touch/Hal/MTSpeedButtons.xml"_s), content(u"MTSpeedButtons.xml"_s));
    QCOMPARE(readFile(project + u"ServerData/React.xml"_s), content(u"React"_s));
    const IniFile versions(project + u"version.ini"_s);
    QCOMPARE(versions.readInteger(u"version"_s, u"NuvoFavorites.xml"_s, -1), 1);
    QCOMPARE(versions.readInteger(u"touch"_s, u"Hal"_s, -1), 8);

    // Up to date: only the configurations and the server data come again.
    QCOMPARE(nxproject({u"pull"_s, u"Villa"_s, u"--http"_s}, &output), 0);
    QVERIFY2(output.contains(u"30 fetched, 0 sent"_s) && output.contains(u"34 up to date"_s),
             qPrintable(output));

    QFile changed(project + u"Members.xml"_s);
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write(content(u"changed members"_s));
    changed.close();
    QCOMPARE(nxproject({u"push"_s, u"Villa"_s, u"--http"_s}, &output), 0);
    // 62 files are sent, two fewer than the 64 fetched.
    QVERIFY2(output.contains(u"0 fetched, 62 sent"_s), qPrintable(output));
    QCOMPARE(readFile(m_dir.filePath(u"store/Villa/files/1"_s)), content(u"changed members"_s));
    QCOMPARE(IniFile(project + u"version.ini"_s).readInteger(u"version"_s, u"Members.xml"_s, -1), 2);
}

// Help and version must go to stdout with exit code 0 and nothing on stderr, whether asked as an
// option, a command, or -h after a command.
void TestSyncEndToEnd::helpAndVersionAnswerOnTheOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("--help") << QStringList{u"--help"_s} << u"Usage:\n"_s;
    QTest::newRow("help") << QStringList{u"help"_s} << u"nxproject projects"_s;
    QTest::newRow("push -h") << QStringList{u"push"_s, u"-h"_s} << u"nxproject push PROJECT"_s;
    QTest::newRow("--version") << QStringList{u"--version"_s} << u"nxproject 3.0.2\n"_s;
}

void TestSyncEndToEnd::helpAndVersionAnswerOnTheOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QProcess process;
    process.start(QStringLiteral(NX_PROJECT_PATH), arguments);
    QVERIFY(process.waitForFinished(kTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardError().isEmpty());
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(output.contains(expected), qPrintable(output));
}

// Past the limit the system would end the program with SIGXFSZ; nxproject ignores the signal, so
// the write fails and says why.
void TestSyncEndToEnd::aFileSizeLimitIsSaidPlainly()
{
    // A 3 MiB Members.xml against a 1 MiB file size limit; the command must exit 1 with a message
    // that names the file and the number of bytes written.
    ProjectStore(m_dir.filePath(u"store"_s)).putProjectFile(u"Big"_s, 1, QByteArray(3 * 1024 * 1024, 'b'), 1);
    QString output;
    QCOMPARE(nxproject({u"pull"_s, u"Big"_s}, &output, 1024 * 1024), 1);
    QVERIFY2(output.contains(u"at Members.xml: cannot write the stream after "_s) &&
                 output.contains(u"bytes: file too large"_s),
             qPrintable(output));
    // The partly written file is not left under the project folder.
    QVERIFY(!QFile::exists(m_dir.filePath(u"LocalDir/Big/Members.xml"_s)));
}

QTEST_GUILESS_MAIN(TestSyncEndToEnd)
#include "tst_SyncEndToEnd.moc"
