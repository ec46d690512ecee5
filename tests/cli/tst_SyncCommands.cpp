/*
 * Runs the sync command line in-process through runCommandLine against a SimulatedServer, then
 * checks the exit code, the stdout and stderr text, the files under a temporary LocalDir, and what
 * the simulator's store and call list hold afterwards. init builds a new simulator and temporary
 * folder before each test function and writes a settings file that points both the TCP and the
 * HTTP endpoint at that simulator. Each test fills the simulator's ProjectStore and may set
 * RemoteFaults to make a method fail, cut the link or answer oddly. It then runs pull, push or
 * projects with --settings and --local-dir. The data functions that call addTransportRows supply
 * the http flag that those tests fetch, and a true flag appends --http to the command line.
 */
#include "CommandOutcome.h"

#include "tests/support/SimulatedServer.h"
#include "tests/support/TestFiles.h"

#include "platform/core/IniFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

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
    void pullAndPushInEachHttpMode_data();
    void pullAndPushInEachHttpMode();
    void signInOverHttp_data();
    void signInOverHttp();
    void answersNotAsAskedRecordNothing_data() { addTransportRows(); }
    void answersNotAsAskedRecordNothing();
    void aMissingSettingsFileIsOneLine();
    void aFailedConnectLeavesTheFoldersAsTheyWere_data();
    void aFailedConnectLeavesTheFoldersAsTheyWere();
    void pullOfAProjectTheServerDoesNotKnow_data() { addTransportRows(); }
    void pullOfAProjectTheServerDoesNotKnow();
    void aPushFailingPartWaySaysWhatTheServerHas_data() { addTransportRows(); }
    void aPushFailingPartWaySaysWhatTheServerHas();
    void aPushThatCannotBeRecordedSendsNothing();
    void serverTextIsShownEscaped();
    void projectsListsWhatTheServerGives_data();
    void projectsListsWhatTheServerGives();

private:
    // Builds a path under LocalDir in the temporary folder; local(QString()) gives LocalDir itself
    // with a trailing slash, which the tests use to check that LocalDir was never made.
    QString local(const QString &path) const { return m_dir->path() + u"/LocalDir/"_s + path; }
    // The settings file that init writes and every command line passes with --settings; some tests
    // rewrite single keys in it before running.
    QString settings() const { return m_dir->path() + u"/nxs.ini"_s; }

    // Replaced in init, so no store contents, faults or recorded calls carry over from one test
    // function to the next.
    std::unique_ptr<SimulatedServer> m_sim;
    // Replaced in init together with the simulator; the old temporary folder and its LocalDir go
    // away when the previous QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Both hosts are the loopback address and both ports belong to the same simulator, so --http
// changes only the transport and not the server or the data it holds.
void TestSyncCommands::init()
{
    m_sim = std::make_unique<SimulatedServer>();
    // A simulator that failed to listen would make every later test fail on connect, so init stops
    // here instead.
    QVERIFY(m_sim->listening());
    m_dir = std::make_unique<QTemporaryDir>();
    IniFile ini(settings());
    ini.writeString(u"DataSnap"_s, u"TCPHost"_s, u"127.0.0.1"_s);
    ini.writeInteger(u"DataSnap"_s, u"TCPPort"_s, m_sim->server().tcpPort());
    ini.writeString(u"DataSnap"_s, u"HTTPHost"_s, u"127.0.0.1"_s);
    ini.writeInteger(u"DataSnap"_s, u"HTTPPort"_s, m_sim->server().httpPort());
}

// Tested once per transport: a pull fills LocalDir from the store, then a push after one local
// edit sends everything back and raises the versions.
void TestSyncCommands::pullThenPush()
{
    QFETCH(bool, http);
    ProjectStore &store = m_sim->store();
    // Project file 0 is written locally as ProjSett.ini and file 1 as Members.xml, the name that
    // later checks read back.
    store.putProjectFile(u"P1"_s, 0, "[settings]", 2);
    store.putProjectFile(u"P1"_s, 1, "<members/>", 5);
    store.putConfiguration(u"P1"_s, Group::Touch, u"Hal"_s, 1);
    store.putConfigurationFile(u"P1"_s, Group::Touch, u"Hal"_s, 1, "<hal/>");
    QStringList common{u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s};
    if (http)
        common.append(u"--http"_s);

    const CommandOutcome pulled = runCommandLine(QStringList{u"pull"_s, u"P1"_s} + common);
    QCOMPARE(pulled.code, 0);
    // Three files are fetched: two project files and the one Touch configuration file. Their bytes
    // add up as 10 ("[settings]") + 10 ("<members/>") + 6 ("<hal/>") = 26, the byte count shown in
    // the summary.
    QVERIFY2(pulled.out.contains(
                 u"3 fetched, 0 sent (26 bytes), 49 skipped (0 up to date, 49 absent on the server)"_s),
             qPrintable(pulled.out));
    QVERIFY(pulled.err.isEmpty());
    QCOMPARE(readFile(local(u"P1/Members.xml"_s)), QByteArray("<members/>"));
    QCOMPARE(readFile(local(u"P1/Touch/Hal/Members.xml"_s)), QByteArray("<hal/>"));

    writeFile(local(u"P1/Members.xml"_s), "<members changed/>");
    // All three local files are sent, not only the changed Members.xml, which is why the summary
    // reads 3 sent.
    const CommandOutcome pushed = runCommandLine(QStringList{u"push"_s, u"P1"_s} + common);
    QCOMPARE(pushed.code, 0);
    QVERIFY2(pushed.out.contains(u"0 fetched, 3 sent"_s), qPrintable(pushed.out));
    QCOMPARE(readFile(*store.projectFile(u"P1"_s, 1)), QByteArray("<members changed/>"));
    // version.ini keeps project files under the "version" section keyed by file name. The push
    // took Members.xml from version 5 to 6 and the Touch configuration "Hal" from 1 to 2 under the
    // "touch" section.
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"version"_s, u"Members.xml"_s, 0), 6);
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"touch"_s, u"Hal"_s, 0), 2);
}

// Each row is a command line that must be rejected: a missing or extra project, an unknown option
// close to --http, --settings with no value, and projects given an argument.
void TestSyncCommands::wrongCommandLinesExitWith2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no project") << QStringList{u"pull"_s};
    QTest::newRow("two projects") << QStringList{u"push"_s, u"P1"_s, u"P2"_s};
    QTest::newRow("unknown option") << QStringList{u"pull"_s, u"P1"_s, u"--https"_s};
    QTest::newRow("settings without a file") << QStringList{u"pull"_s, u"P1"_s, u"--settings"_s};
    QTest::newRow("projects with an argument") << QStringList{u"projects"_s, u"P1"_s};
}

void TestSyncCommands::wrongCommandLinesExitWith2()
{
    QFETCH(QStringList, arguments);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, 2);
    QVERIFY(outcome.err.contains(u"Usage:"_s));
    // No recorded calls shows that the command line was rejected before any connection to the
    // simulator.
    QVERIFY(m_sim->calls().isEmpty());
}

// "error" makes the simulator's FileVersion method fail with a text, while "cut" sets cutOff on
// the simulator; each row names the text that the single stderr line must contain.
void TestSyncCommands::failuresExitWith1AndGoToTheSyncLog_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server error") << u"error"_s << u"failed: Project P1 is locked"_s;
    QTest::newRow("cut off") << u"cut"_s << u"failed at Members.xml: "_s;
}

void TestSyncCommands::failuresExitWith1AndGoToTheSyncLog()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    // Project file 1 lands locally as Members.xml; the test checks at the end that no copy of it
    // was left behind.
    m_sim->store().putProjectFile(u"P1"_s, 1, QByteArray(100000, 'm'), 5);
    if (fault == u"error"_s) {
        m_sim->faults().errorMethod = u"FileVersion"_s;
        m_sim->faults().errorText = u"Project P1 is locked"_s;
    } else {
        m_sim->faults().cutOff = true;
    }
    const CommandOutcome outcome = runCommandLine(
        {u"pull"_s, u"P1"_s, u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, 1);
    const QStringList lines = outcome.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(expected), qPrintable(lines[0]));
    // The stderr line starts with the program name, then the command, the project and the host
    // that was used.
    QVERIFY2(lines[0].startsWith(u"nxproject: pull P1 with 127.0.0.1:"_s), qPrintable(lines[0]));
    // The sync log lives in the project's LogList folder, in a file named after today's date as
    // yyyy-MM-dd.
    const QString log =
        local(u"P1/LogList/LoglistSync%1.txt"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
    const QString logged = QString::fromUtf8(readFile(log));
    // The log entry is the same text as the stderr line without the "nxproject: " prefix, followed
    // by " @ " and ending in CRLF.
    QVERIFY2(logged.startsWith(lines[0].mid(QStringLiteral("nxproject: ").size()) + u" @ "_s),
             qPrintable(logged));
    QVERIFY(logged.endsWith(u"\r\n"_s));
    QVERIFY(!QFile::exists(local(u"P1/Members.xml"_s)));
    // Resets the faults so that nothing set here can act on the simulator for the rest of this
    // test function.
    m_sim->faults() = RemoteFaults();
}

void TestSyncCommands::pushWithoutAProjectFolderFails()
{
    // No P9 folder exists under LocalDir, so the push must stop before it connects, as the empty
    // call list confirms.
    const CommandOutcome outcome = runCommandLine(
        {u"push"_s, u"P9"_s, u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, 1);
    QVERIFY2(outcome.err.contains(u"there is no project folder"_s), qPrintable(outcome.err));
    QVERIFY(m_sim->calls().isEmpty());
}

void TestSyncCommands::aMissingSettingsFileIsOneLine()
{
    const CommandOutcome outcome =
        runCommandLine({u"pull"_s, u"P1"_s, u"--settings"_s, u"/nonexistent/nxs.ini"_s});
    QCOMPARE(outcome.code, 1);
    QCOMPARE(outcome.err, u"nxproject: the settings file /nonexistent/nxs.ini does not exist\n"_s);
    QVERIFY(outcome.out.isEmpty());
    QVERIFY(m_sim->calls().isEmpty());
}

// Rows cover pull with and without a project folder, and push only with one, because a push
// without a folder fails before connecting. Each pairing gets a refused row and a row with the
// simulator's HTTP port in the TCP setting, giving 6 rows; the silent and noise peers add 2 more,
// 8 in all.
void TestSyncCommands::aFailedConnectLeavesTheFoldersAsTheyWere_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("projectFolder");
    QTest::addColumn<QString>("expected");
    const QString foreign = u"does not speak this program's TCP format"_s;
    for (const QString &command : {u"pull"_s, u"push"_s}) {
        for (const bool folder : {false, true}) {
            if (command == u"push"_s && !folder)
                continue;
            const QString where = folder ? u", project folder there"_s : u", nothing there"_s;
            QTest::newRow(qPrintable(command + u": refused"_s + where))
                << u"refused"_s << command << folder << u"cannot connect to 127.0.0.1:"_s;
            QTest::newRow(qPrintable(command + u": an HTTP server on the TCP port"_s + where))
                << u"http"_s << command << folder << foreign;
        }
    }
    QTest::newRow("pull: a silent port, nothing there") << u"silent"_s << u"pull"_s << false << foreign;
    QTest::newRow("push: random bytes, project folder there") << u"noise"_s << u"push"_s << true << foreign;
}

// Whatever is wrong with the server, nothing local is made or changed: no LocalDir, no project
// folder, no line in its log.
void TestSyncCommands::aFailedConnectLeavesTheFoldersAsTheyWere()
{
    QFETCH(QString, peer);
    QFETCH(QString, command);
    QFETCH(bool, projectFolder);
    QFETCH(QString, expected);
    // A ProjSett.ini marks P1 as an existing project folder; the end of the test checks that it is
    // still the only entry.
    if (projectFolder)
        writeFile(local(u"P1/ProjSett.ini"_s), "[settings]");
    // A peer that takes the connection and stays silent, or answers with noise.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&other, &QTcpServer::newConnection, &other, [&other, peer] {
        while (QTcpSocket *socket = other.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, peer] {
                socket->readAll();
                if (peer == u"noise"_s)
                    socket->write(QByteArray::fromHex("a5f00d17c0ffee42990011223344"));
            });
        }
    });
    // Refused rows keep port 1, http rows aim the TCP setting at the simulator's HTTP port, and
    // silent and noise rows aim it at the local QTcpServer.
    quint16 port = 1;
    if (peer == u"http"_s)
        port = m_sim->server().httpPort();
    else if (peer != u"refused"_s)
        port = other.serverPort();
    // Only TCPPort changes, and the command line has no --http, so the TCP client is what meets
    // the wrong peer.
    IniFile(settings()).writeInteger(u"DataSnap"_s, u"TCPPort"_s, port);
    const CommandOutcome outcome = runCommandLine(
        {command, u"P1"_s, u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, 1);
    const QStringList lines = outcome.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(expected), qPrintable(lines[0]));
    // When an HTTP server answered on the TCP port, the message also points to --http and to the
    // HTTPHost and HTTPPort keys.
    if (peer == u"http"_s)
        QVERIFY2(lines[0].contains(u"--http"_s) && lines[0].contains(u"\"HTTPHost\" and \"HTTPPort\""_s),
                 qPrintable(lines[0]));
    // Hidden entries are listed too, so a stray dot file left in the project folder would also
    // fail this check.
    if (projectFolder)
        QCOMPARE(QDir(local(u"P1"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"ProjSett.ini"_s});
    else
        QVERIFY(!QFileInfo::exists(local(QString())));
    // Even the http rows leave the call list empty: the HTTP endpoint saw a connection but no
    // method call.
    QVERIFY(m_sim->calls().isEmpty());
}

// Every file absent and no configuration: the server does not know the project, and the folders
// made for it go again.
void TestSyncCommands::pullOfAProjectTheServerDoesNotKnow()
{
    QFETCH(bool, http);
    // The store knows only P1, so P9 is absent everywhere.
    m_sim->store().putProjectFile(u"P1"_s, 0, "[settings]", 1);
    QStringList arguments{u"pull"_s,  u"P9"_s,          u"--settings"_s,
                          settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s};
    if (http)
        arguments.append(u"--http"_s);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, 1);
    QVERIFY2(outcome.err.contains(u"the server has no project P9"_s), qPrintable(outcome.err));
    // Exactly one newline shows that the failure is reported as a single line.
    QCOMPARE(outcome.err.count(u'\n'), 1);
    QVERIFY(!QFileInfo::exists(local(QString())));

    // Beside a project of its own, LocalDir stays; only the empty folder made for P9 goes.
    writeFile(local(u"P1/ProjSett.ini"_s), "[settings]");
    // Same arguments, now with a P1 folder present: the second run fails the same way, and only
    // the P9 folder it made is removed.
    QCOMPARE(runCommandLine(arguments).code, 1);
    QCOMPARE(QDir(local(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"P1"_s});
}

void TestSyncCommands::aPushFailingPartWaySaysWhatTheServerHas()
{
    QFETCH(bool, http);
    // Two project files and one Touch configuration file are pushed. Only PutFileTouch fails, so
    // the two project files have already reached the server by then.
    writeFile(local(u"P1/ProjSett.ini"_s), "[settings]");
    writeFile(local(u"P1/Members.xml"_s), "<members/>");
    writeFile(local(u"P1/Touch/Hal/Members.xml"_s), "<hal/>");
    m_sim->faults().errorMethod = u"PutFileTouch"_s;
    m_sim->faults().errorText = u"disk quota"_s;
    QStringList arguments{u"push"_s,  u"P1"_s,          u"--settings"_s,
                          settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s};
    if (http)
        arguments.append(u"--http"_s);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, 1);
    // The message lists the files in the order they were sent, ProjSett.ini and then Members.xml,
    // before the failing configuration file.
    QVERIFY2(outcome.err.contains(u"failed at Touch/Hal/Members.xml: disk quota; the server already has 2 "
                                  "file(s) of this push: ProjSett.ini, Members.xml"_s),
             qPrintable(outcome.err));
    m_sim->faults() = RemoteFaults();
}

void TestSyncCommands::aPushThatCannotBeRecordedSendsNothing()
{
    writeFile(local(u"P1/ProjSett.ini"_s), "[settings]");
    // mkpath makes version.ini a directory, so the new versions cannot be written; the push
    // refuses before its first call and reports that nothing was sent.
    QVERIFY(QDir().mkpath(local(u"P1/version.ini"_s)));
    const CommandOutcome outcome = runCommandLine(
        {u"push"_s, u"P1"_s, u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, 1);
    QVERIFY2(outcome.err.contains(u"nothing was sent"_s), qPrintable(outcome.err));
    QVERIFY(m_sim->calls().isEmpty());
}

// A server's text can hold line breaks and escape sequences: on the terminal and in the log they
// show as escapes, and the failure stays one line.
void TestSyncCommands::serverTextIsShownEscaped()
{
    m_sim->store().putProjectFile(u"P1"_s, 1, "<m/>", 1);
    m_sim->faults().errorMethod = u"GetFile"_s;
    // The error text mixes CR, LF, ESC sequences, BEL, a tab and U+0085 with printable text.
    m_sim->faults().errorText = u"locked\r\n\x1b[2J\x1b]0;owned\x07 by\tJan\u0085"_s;
    const CommandOutcome outcome = runCommandLine(
        {u"pull"_s, u"P1"_s, u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, 1);
    const QString shown = u"locked\\r\\n\\x1b[2J\\x1b]0;owned\\x07 by\\tJan\\u0085"_s;
    QVERIFY2(outcome.err.endsWith(shown + u'\n'), qPrintable(outcome.err));
    QCOMPARE(outcome.err.count(u'\n'), 1);
    const QString logged = QString::fromUtf8(readFile(
        local(u"P1/LogList/LoglistSync%1.txt"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s)))));
    QVERIFY2(logged.contains(shown + u" @ "_s), qPrintable(logged));
    // CRLF is the log's own line ending, so a single '\n' means the logged text added no line
    // break of its own.
    QCOMPARE(logged.count(u'\n'), 1);
    m_sim->faults() = RemoteFaults();
}

// For each transport: no projects prints an empty line, two projects print comma-separated on one
// line, and an ESC inside a name appears escaped as \x1b.
void TestSyncCommands::projectsListsWhatTheServerGives_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QString>("expected");
    for (const bool http : {false, true}) {
        const QString transport = http ? u"http: "_s : u"tcp: "_s;
        QTest::newRow(qPrintable(transport + u"none"_s)) << http << QStringList() << u"\n"_s;
        QTest::newRow(qPrintable(transport + u"two"_s))
            << http << QStringList{u"Villa"_s, u"Zolder"_s} << u"Villa,Zolder\n"_s;
        QTest::newRow(qPrintable(transport + u"an escape sequence"_s))
            << http << QStringList{u"A\x1b[31m"_s} << u"A\\x1b[31m\n"_s;
    }
}

void TestSyncCommands::projectsListsWhatTheServerGives()
{
    QFETCH(bool, http);
    QFETCH(QStringList, projects);
    QFETCH(QString, expected);
    // Made by hand: the simulated server takes only tame names, but lists whatever is in its store.
    for (const QString &project : projects)
        QVERIFY(QDir().mkpath(m_sim->store().folder() + u'/' + project));
    QStringList arguments{u"projects"_s, u"--settings"_s, settings()};
    if (http)
        arguments.append(u"--http"_s);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.out, expected);
    QVERIFY(outcome.err.isEmpty());
    // Listing projects makes exactly one server call, GetProjects, and needs no LocalDir.
    QCOMPARE(m_sim->calls(), QStringList{u"GetProjects"_s});
}

// Each row sets a combination of the simulator's HTTP switches (byteArrays, rawType, sessions,
// jsonInputs) under which a pull and then a push must both succeed.
void TestSyncCommands::pullAndPushInEachHttpMode_data()
{
    QTest::addColumn<bool>("jsonStreams");
    QTest::addColumn<QByteArray>("rawType");
    QTest::addColumn<bool>("sessions");
    QTest::addColumn<bool>("jsonInputs");
    QTest::newRow("as today") << false << QByteArray("application/octet-stream") << false << false;
    QTest::newRow("streams and inputs only as JSON") << true << QByteArray() << false << true;
    QTest::newRow("raw as text with a charset, sessions")
        << false << QByteArray("text/plain; charset=UTF-8") << true << false;
    QTest::newRow("raw without type, JSON inputs, sessions") << false << QByteArray() << true << true;
}

void TestSyncCommands::pullAndPushInEachHttpMode()
{
    QFETCH(bool, jsonStreams);
    QFETCH(QByteArray, rawType);
    QFETCH(bool, sessions);
    QFETCH(bool, jsonInputs);
    RemoteFaults &faults = m_sim->faults();
    faults.byteArrays = jsonStreams;
    faults.rawType = rawType;
    faults.sessions = sessions;
    faults.jsonInputs = jsonInputs;
    ProjectStore &store = m_sim->store();
    store.putProjectFile(u"P1"_s, 1, "<members/>", 5);
    // An empty project file with its own version checks that a zero-length stream is handled like
    // any other.
    store.putProjectFile(u"P1"_s, 2, QByteArray(), 3);
    store.putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 1);
    store.putConfigurationFile(u"P1"_s, Group::Mobiel, u"iPad"_s, 0, QByteArray(100000, '\x80'));
    const QStringList common{u"--settings"_s, settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s,
                             u"--http"_s};

    const CommandOutcome pulled = runCommandLine(QStringList{u"pull"_s, u"P1"_s} + common);
    QCOMPARE(pulled.code, 0);
    QVERIFY2(pulled.err.isEmpty(), qPrintable(pulled.err));
    QCOMPARE(readFile(local(u"P1/Members.xml"_s)), QByteArray("<members/>"));
    // The pull records the store's version 5 for Members.xml; the push below must raise it to
    // exactly 6.
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"version"_s, u"Members.xml"_s, 0), 5);
    QCOMPARE(readFile(local(u"P1/Mobiel/iPad/Members.xml"_s)), QByteArray(100000, '\x80'));

    writeFile(local(u"P1/Members.xml"_s), "<members changed/>");
    const CommandOutcome pushed = runCommandLine(QStringList{u"push"_s, u"P1"_s} + common);
    QCOMPARE(pushed.code, 0);
    QVERIFY2(pushed.err.isEmpty(), qPrintable(pushed.err));
    QCOMPARE(readFile(*store.projectFile(u"P1"_s, 1)), QByteArray("<members changed/>"));
    QCOMPARE(readFile(*store.configurationFile(u"P1"_s, Group::Mobiel, u"iPad"_s, 0)),
             QByteArray(100000, '\x80'));
    // Each file went once: one version step each.
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"version"_s, u"Members.xml"_s, 0), 6);
    // The "mobiel" section keys configurations by name; iPad goes from the store's version 1 to 2.
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"mobiel"_s, u"iPad"_s, 0), 2);
}

// Rows: right credentials; right credentials in a settings file that group and others can read,
// which succeeds with a chmod 600 hint; a wrong password, which fails naming the user; and no
// credentials at all, which fails asking for both keys.
void TestSyncCommands::signInOverHttp_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("othersRead");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("right") << u"anna"_s << u"Geheim;42"_s << false << 0 << QString();
    QTest::newRow("right, file readable by others")
        << u"anna"_s << u"Geheim;42"_s << true << 0 << u"other users can read it; chmod 600"_s;
    QTest::newRow("wrong") << u"anna"_s << u"Fout;43"_s << false << 1 << u"refused the user name \"anna\""_s;
    QTest::newRow("missing") << QString() << QString() << true << 1 << u"set DSAuthUser and DSAuthPassword"_s;
}

void TestSyncCommands::signInOverHttp()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, othersRead);
    QFETCH(int, code);
    QFETCH(QString, expected);
    // The simulator accepts only this user and password; the semicolon in the password has to come
    // through the settings file whole for the "right" rows to pass.
    m_sim->faults().authUser = u"anna"_s;
    m_sim->faults().authPassword = u"Geheim;42"_s;
    m_sim->store().putProjectFile(u"P1"_s, 1, "<members/>", 5);
    // The "missing" row writes no credential keys at all.
    if (!user.isEmpty()) {
        IniFile ini(settings());
        ini.writeString(u"DataSnap"_s, u"DSAuthUser"_s, user);
        ini.writeString(u"DataSnap"_s, u"DSAuthPassword"_s, password);
    }
    // The settings file is always owner read/write; group and others get read access only in rows
    // with othersRead.
    QFile::setPermissions(settings(),
                          QFile::ReadOwner | QFile::WriteOwner |
                              (othersRead ? QFile::ReadGroup | QFile::ReadOther : QFile::Permissions()));
    const CommandOutcome outcome =
        runCommandLine({u"pull"_s, u"P1"_s, u"--http"_s, u"--settings"_s, settings(), u"--local-dir"_s,
                        m_dir->path() + u"/LocalDir"_s});
    QCOMPARE(outcome.code, code);
    if (expected.isEmpty())
        QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));
    else
        QVERIFY2(outcome.err.contains(expected), qPrintable(outcome.err));
    // Neither the right nor the wrong password may show up in any output, whatever the outcome.
    QVERIFY(!outcome.err.contains(u"Geheim"_s) && !outcome.err.contains(u"Fout"_s));
    QVERIFY(!outcome.out.contains(u"Geheim"_s) && !outcome.out.contains(u"Fout"_s));
    // Members.xml exists exactly when the pull succeeded.
    QCOMPARE(QFile::exists(local(u"P1/Members.xml"_s)), code == 0);
    const QString log =
        local(u"P1/LogList/LoglistSync%1.txt"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
    QVERIFY(!QString::fromUtf8(readFile(log)).contains(u"Geheim"_s));
}

void TestSyncCommands::answersNotAsAskedRecordNothing()
{
    QFETCH(bool, http);
    m_sim->store().putProjectFile(u"P1"_s, 1, "<members/>", 5);
    m_sim->store().putProjectFile(u"P1"_s, 2, "<second/>", 5);
    // GetFile's answer is replaced by a JSON result holding a text where a stream is expected, in
    // both transports.
    m_sim->faults().answers.insert(u"GetFile"_s, R"({"result":["<members/>"]})");
    QStringList arguments{u"pull"_s,  u"P1"_s,          u"--settings"_s,
                          settings(), u"--local-dir"_s, m_dir->path() + u"/LocalDir"_s};
    if (http)
        arguments.append(u"--http"_s);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, 1);
    QVERIFY2(outcome.err.contains(u"TServerMethods1.GetFile answered a text for parameter 2"_s),
             qPrintable(outcome.err));
    QVERIFY(!QFile::exists(local(u"P1/Members.xml"_s)));
    // The -99 default comes back only when the key is missing, so the rejected answer recorded no
    // version.
    QCOMPARE(IniFile(local(u"P1/version.ini"_s)).readInteger(u"version"_s, u"Members.xml"_s, -99), -99);
}

QTEST_GUILESS_MAIN(TestSyncCommands)
#include "tst_SyncCommands.moc"
