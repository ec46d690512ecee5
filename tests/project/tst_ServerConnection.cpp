/*
 * Checks how ServerConnection sets up its DataSnap connection: the defaults a new object carries,
 * how an nxs.ini file chooses transport, host and port, and how opening succeeds or fails against
 * a SimulatedServer. ConnectToDataSnap takes the settings file, a flag choosing TCP over HTTP and
 * a flag to open; it returns false whenever it leaves the connection closed. A call made while
 * connected closes the open connection. The last test pushes and pulls one project through
 * TDataModuleNXS, which finds nxs.ini and LocalDir in the folder it is given.
 */
#include "project/sync/ServerConnection.h"

#include "project/TDataModuleNXS.h"

#include "tests/support/SimulatedServer.h"

#include "platform/core/IniFile.h"

using projectsync::ServerConnection;

class TestServerConnection : public QObject
{
    Q_OBJECT
private slots:
    void loadSettings();
    void settingsFileChoosesTheAddress_data();
    void settingsFileChoosesTheAddress();
    void tryOpenReachesTheServer_data() { addTransportRows(); }
    void tryOpenReachesTheServer();
    void aCallWhileOpenClosesFirst();
    void theDataModuleSyncsBesideTheProgram();
};

void TestServerConnection::loadSettings()
{
    // Nothing is opened on construction; these are the values before any settings file is read.
    const ServerConnection server;
    const remote::Connection &c = server.SQLConnection1;
    QCOMPARE(c.driverName(), u"DataSnap"_s);
    QVERIFY(!c.loginPrompt());
    QCOMPARE(c.param(u"DriverUnit"_s), u"Data.DBXDataSnap"_s);
    QCOMPARE(c.param(u"HostName"_s), u"localhost"_s);
    QCOMPARE(c.param(u"Port"_s), u"10016"_s);
    QCOMPARE(c.param(u"CommunicationProtocol"_s), u"tcp/ip"_s);
    QCOMPARE(c.param(u"DatasnapContext"_s), u"datasnap/"_s);
    QCOMPARE(c.param(u"Filters"_s), u"{}"_s);
    QCOMPARE(c.param(u"BufferKBSize"_s), u"1000"_s);
    QVERIFY(!c.connected());
}

void TestServerConnection::settingsFileChoosesTheAddress_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    // With no file, TCP uses port 10016 and HTTP uses 10017, both on localhost.
    QTest::newRow("no file, TCP") << QByteArray() << true << u"tcp/ip"_s << u"localhost"_s << u"10016"_s;
    QTest::newRow("no file, HTTP") << QByteArray() << false << u"http"_s << u"localhost"_s << u"10017"_s;
    // CRLF line ends are read, and with TCP chosen the HTTPPort key is ignored.
    QTest::newRow("TCP keys") << QByteArray(
                                     "[DataSnap]\r\nTCPHost=10.0.0.5\r\nTCPPort=211\r\nHTTPPort=80\r\n")
                              << true << u"tcp/ip"_s << u"10.0.0.5"_s << u"211"_s;
    // The section name matches regardless of its case.
    QTest::newRow("HTTP keys") << QByteArray("[datasnap]\nHTTPHost=server\nHTTPPort=8080\n") << false
                               << u"http"_s << u"server"_s << u"8080"_s;
    // The port is copied as text, unchecked.
    QTest::newRow("port that is no number")
        << QByteArray("[DataSnap]\nTCPPort=abc\n") << true << u"tcp/ip"_s << u"localhost"_s << u"abc"_s;
    // Keys only count under the DataSnap section.
    QTest::newRow("other sections have no effect")
        << QByteArray("[Server]\nTCPPort=1\n") << true << u"tcp/ip"_s << u"localhost"_s << u"10016"_s;
}

void TestServerConnection::settingsFileChoosesTheAddress()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, tcp);
    QFETCH(QString, protocol);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"nxs.ini"_s);
    // An empty row means no file exists at all.
    if (!ini.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    ServerConnection server;
    // With the open flag false the settings are applied and the call returns false.
    QVERIFY(!server.ConnectToDataSnap(file, tcp, false));
    QCOMPARE(server.SQLConnection1.param(u"CommunicationProtocol"_s), protocol);
    QCOMPARE(server.SQLConnection1.param(u"HostName"_s), host);
    QCOMPARE(server.SQLConnection1.param(u"Port"_s), port);
    // A port that is no number cannot be opened; the attempt only shows in the result.
    if (port == u"abc"_s)
        QVERIFY(!server.ConnectToDataSnap(file, tcp, true));
}

void TestServerConnection::tryOpenReachesTheServer()
{
    QFETCH(bool, http);
    SimulatedServer sim;
    QVERIFY(sim.listening());
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"nxs.ini"_s));
    ini.writeString(u"DataSnap"_s, u"TCPHost"_s, u"127.0.0.1"_s);
    // Both transports point at the simulated server, so either flag value can connect.
    ini.writeInteger(u"DataSnap"_s, u"TCPPort"_s, sim.server().tcpPort());
    ini.writeString(u"DataSnap"_s, u"HTTPHost"_s, u"127.0.0.1"_s);
    ini.writeInteger(u"DataSnap"_s, u"HTTPPort"_s, sim.server().httpPort());
    ServerConnection server;
    // The TCP flag is the inverse of the row's http column.
    QVERIFY(server.ConnectToDataSnap(ini.fileName(), !http, true));
    QVERIFY(server.SQLConnection1.connected());
    // The other transport's port refuses: false, and nothing raised.
    ini.writeInteger(u"DataSnap"_s, http ? u"HTTPPort"_s : u"TCPPort"_s, 1);
    QVERIFY(!server.ConnectToDataSnap(ini.fileName(), !http, true));
}

void TestServerConnection::aCallWhileOpenClosesFirst()
{
    SimulatedServer sim;
    QVERIFY(sim.listening());
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"nxs.ini"_s));
    ini.writeInteger(u"DataSnap"_s, u"TCPPort"_s, sim.server().tcpPort());
    ServerConnection server;
    QVERIFY(server.ConnectToDataSnap(ini.fileName(), true, true));
    // With the open flag false, the open connection is closed and the call returns false.
    QVERIFY(!server.ConnectToDataSnap(ini.fileName(), true, false));
    QVERIFY(server.ConnectToDataSnap(ini.fileName(), true, true));
    // Each open made a separate TCP connection; QTRY_COMPARE waits for the server to count the
    // second one.
    QTRY_COMPARE(sim.server().tcpConnections(), 2);
}

// The module takes nxs.ini and "LocalDir" from the program's folder: a push and a pull over HTTP.
void TestServerConnection::theDataModuleSyncsBesideTheProgram()
{
    SimulatedServer sim;
    QVERIFY(sim.listening());
    QTemporaryDir program;
    IniFile(program.filePath(u"nxs.ini"_s))
        .writeInteger(u"DataSnap"_s, u"HTTPPort"_s, sim.server().httpPort());
    QVERIFY(QDir().mkpath(program.filePath(u"LocalDir/P1"_s)));
    QFile settings(program.filePath(u"LocalDir/P1/ProjSett.ini"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Project]");
    settings.close();
    TDataModuleNXS module(program.path());
    // Both flags false gives HTTP and no open; the port still comes from nxs.ini in the program
    // folder.
    QVERIFY(!module.ConnectToDataSnap(false, false));
    QCOMPARE(module.SQLConnection1().param(u"Port"_s), QString::number(sim.server().httpPort()));
    // The push writes version.ini beside the project, and the next step removes it along with the
    // settings file.
    module.DataSnapServerProjectPUT(u"P1"_s);
    QVERIFY(QFile::remove(program.filePath(u"LocalDir/P1/ProjSett.ini"_s)));
    QVERIFY(QFile::remove(program.filePath(u"LocalDir/P1/version.ini"_s)));
    // The pull brings back the settings file with the content that was pushed.
    module.DataSnapServerProjectGET(u"P1"_s);
    QFile fetched(program.filePath(u"LocalDir/P1/ProjSett.ini"_s));
    QVERIFY(fetched.open(QIODevice::ReadOnly));
    QCOMPARE(fetched.readAll(), QByteArray("[Project]"));
    // Push and pull leave the connection closed.
    QVERIFY(!module.SQLConnection1().connected());
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_ServerConnection.moc"
