#include "CommandOutcome.h"

#include "tests/support/SimulatedServer.h"
#include "tests/support/TestFiles.h"

#include "platform/core/IniFile.h"

#include <QDate>
#include <QDir>
#include <QFile>

using Group = ProjectStore::Group;

using testfiles::readFile;
using testfiles::writeFile;

class TestSyncCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pullThenPush_data() { addTransportRows(); }
    void pullThenPush();
    void wrongCommandLinesExitWith2_data();
    void wrongCommandLinesExitWith2();
    void failuresExitWith1AndGoToTheSyncLog_data();
    void failuresExitWith1AndGoToTheSyncLog();
    void pushWithoutAProjectFolderFails();

private:
    QString local(const QString &path) const { return m_dir->path() + u"/LocalDir/"_s + path; }
    QString settings() const { return m_dir->path() + u"/nxs.ini"_s; }

    std::unique_ptr<SimulatedServer> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSyncCommands::init()
{
    m_sim = std::make_unique<SimulatedServer>();
    QVERIFY(m_sim->listening());
    m_dir = std::make_unique<QTemporaryDir>();
    IniFile ini(settings());
    ini.writeString(u"DataSnap"_s, u"TCPHost"_s, u"127.0.0.1"_s);
    ini.writeInteger(u"DataSnap"_s, u"TCPPort"_s, m_sim->server().tcpPort());
    ini.writeString(u"DataSnap"_s, u"HTTPHost"_s, u"127.0.0.1"_s);
    ini.writeInteger(u"DataSnap"_s, u"HTTPPort"_s, m_sim->server().httpPort());
}

void TestSyncCommands::pullThenPush()
{
    QFETCH(bool, http);
    ProjectStore &store = m_sim->store();
    store.putProjectFile(u"P1"_s, 0, "[settings]", 2);
    store.putProjectFile(u"P1"_s, 1, "<members/>", 5);
    store.putConfiguration(u"P1"_s, Group::Touch, u"Hal"_s, 1);
    store.putConfigurationFile(u"P1"_s, Group::Touch, u"Hal"_s, 1, "<hal/>");
    QStringList common{u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s};
    if (http)
        common.append(u"--http"_s);

    const CommandOutcome pulled = runCommandLine(QStringList{u"pull"_s, u"P1"_s} + common);
    QCOMPARE(pulled.code, 0);
    QVERIFY2(pulled.out.contains(
                 u"3 fetched, 0 sent (26 bytes), 49 skipped (0 up to date, 49 absent on the server)"_s),
             qPrintable(pulled.out));
    QVERIFY(pulled.err.isEmpty());
    QCOMPARE(readFile(local(u"P1/Members.xml"_s)), QByteArray("<members/>"));
    QCOMPARE(readFile(local(u"P1/Touch/Hal/Members.xml"_s)), QByteArray("<hal/>"));

    writeFile(local(u"P1/Members.xml"_s), "<members changed/>");
    const CommandOutcome pushed = runCommandLine(QStringList{u"push"_s, u"P1"_s} + common);
    QCOMPARE(pushed.code, 0);
    QVERIFY2(pushed.out.contains(u"0 fetched, 3 sent"_s), qPrintable(pushed.out));
    QCOMPARE(readFile(*store.projectFile(u"P1"_s, 1)), QByteArray("<members changed/>"));
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"version"_s, u"Members.xml"_s, 0), 6);
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"touch"_s, u"Hal"_s, 0), 2);
}

void TestSyncCommands::wrongCommandLinesExitWith2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no project") << QStringList{u"pull"_s};
    QTest::newRow("two projects") << QStringList{u"push"_s, u"P1"_s, u"P2"_s};
    QTest::newRow("unknown option") << QStringList{u"pull"_s, u"P1"_s, u"--https"_s};
    QTest::newRow("settings without a file") << QStringList{u"pull"_s, u"P1"_s, u"--settings"_s};
    QTest::newRow("settings file missing")
        << QStringList{u"pull"_s, u"P1"_s, u"--settings"_s, u"/nonexistent/nxs.ini"_s};
}

void TestSyncCommands::wrongCommandLinesExitWith2()
{
    QFETCH(QStringList, arguments);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, 2);
    QVERIFY(outcome.err.contains(u"Usage:"_s));
    QVERIFY(m_sim->calls().isEmpty());
}

void TestSyncCommands::failuresExitWith1AndGoToTheSyncLog_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server error") << u"error"_s << u"failed: Project P1 is locked"_s;
    QTest::newRow("refused") << u"refused"_s << u"cannot connect to 127.0.0.1:"_s;
    QTest::newRow("cut off") << u"cut"_s << u"failed at Members.xml: "_s;
}

void TestSyncCommands::failuresExitWith1AndGoToTheSyncLog()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    m_sim->store().putProjectFile(u"P1"_s, 1, QByteArray(100000, 'm'), 5);
    if (fault == u"error"_s) {
        m_sim->faults().errorMethod = u"FileVersion"_s;
        m_sim->faults().errorText = u"Project P1 is locked"_s;
    } else if (fault == u"refused"_s) {
        m_sim.reset();
    } else {
        m_sim->faults().cutOff = true;
    }
    const CommandOutcome outcome = runCommandLine(
        {u"pull"_s, u"P1"_s, u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, 1);
    const QStringList lines = outcome.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(expected), qPrintable(lines[0]));
    QVERIFY2(lines[0].startsWith(u"nxproject: pull P1 with 127.0.0.1:"_s), qPrintable(lines[0]));
    const QString log =
        local(u"P1/LogList/LoglistSync%1.txt"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
    const QString logged = QString::fromUtf8(readFile(log));
    QVERIFY2(logged.startsWith(lines[0].mid(QStringLiteral("nxproject: ").size()) + u" @ "_s),
             qPrintable(logged));
    QVERIFY(logged.endsWith(u"\r\n"_s));
    QVERIFY(!QFile::exists(local(u"P1/Members.xml"_s)));
    if (m_sim)
        m_sim->faults() = RemoteFaults();
}

void TestSyncCommands::pushWithoutAProjectFolderFails()
{
    const CommandOutcome outcome = runCommandLine(
        {u"push"_s, u"P9"_s, u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, 1);
    QVERIFY2(outcome.err.contains(u"there is no project folder"_s), qPrintable(outcome.err));
    QVERIFY(m_sim->calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestSyncCommands)
#include "tst_SyncCommands.moc"
