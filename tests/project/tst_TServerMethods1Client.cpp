/*
 * Tests the TServerMethods1Client proxy against a SimulatedServer that init() rebuilds before each
 * test and seeds with one project "P1". That project holds a project file, a mobile and a touch
 * configuration with their files, and a server data file. A test builds a remote::Connection, lets
 * the simulator fill its parameters through configure, opens it and wraps it in a proxy. Results
 * are checked against the simulator's store and against its call log. Most tests take their rows
 * from addTransportRows and fetch a bool "http" that configure uses to pick the transport.
 * Failures are expected as ServerError, TransportError or CommandError exceptions.
 */
#include "project/sync/TServerMethods1Client.h"

#include "tests/support/SimulatedServer.h"

#include "remote/CommandError.h"
#include "remote/ServerError.h"
#include "remote/TransportError.h"

#include <QBuffer>
#include <QPointer>

using projectsync::TServerMethods1Client;
using Group = ProjectStore::Group;

namespace {

// Returns the whole stream, or the marker "<null>" for an empty pointer, so a QCOMPARE on a
// missing stream fails with a readable value instead of dereferencing null.
QByteArray readAll(remote::StreamPtr &stream)
{
    return stream ? stream->readAll() : QByteArray("<null>");
}

} // namespace

class TestTServerMethods1Client : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void everyMethodReachesTheServer_data() { addTransportRows(); }
    void everyMethodReachesTheServer();
    void inOutValuesTravelBothWays_data() { addTransportRows(); }
    void inOutValuesTravelBothWays();
    void oneCommandPerMethodReused_data() { addTransportRows(); }
    void oneCommandPerMethodReused();
    void httpCallsUseTheRestPaths();
    void absentFileIsANullStream_data() { addTransportRows(); }
    void absentFileIsANullStream();
    void byteArrayStreamsAreAccepted_data() { addTransportRows(); }
    void byteArrayStreamsAreAccepted();
    void serverErrorsCarryTheServersText_data() { addTransportRows(); }
    void serverErrorsCarryTheServersText();
    void streamOwnershipFollowsTheFlag_data() { addTransportRows(); }
    void streamOwnershipFollowsTheFlag();
    void refusedConnectionNamesTheAddress_data() { addTransportRows(); }
    void refusedConnectionNamesTheAddress();
    void cutOffStreamFailsOnRead_data() { addTransportRows(); }
    void cutOffStreamFailsOnRead();
    void aNullConnectionIsRefused();

private:
    // Recreated by init() before every test, so faults and stored files set by one test do not
    // reach the next.
    std::unique_ptr<SimulatedServer> m_sim;
};

void TestTServerMethods1Client::init()
{
    m_sim = std::make_unique<SimulatedServer>();
    QVERIFY(m_sim->listening());
    ProjectStore &store = m_sim->store();
    // Project file 1 holds "members" at version 5, which FileVersion and GetFile report below.
    store.putProjectFile(u"P1"_s, 1, "members", 5);
    // One mobile configuration "iPad" at version 2, so GetMobiel counts 1 and GetMobielNaamVersie
    // at position 0 answers iPad, 2.
    store.putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 2);
    store.putConfigurationFile(u"P1"_s, Group::Mobiel, u"iPad"_s, 0, "mobile members");
    store.putConfiguration(u"P1"_s, Group::Touch, u"Hal"_s, 4);
    store.putConfigurationFile(u"P1"_s, Group::Touch, u"Hal"_s, 3, "touch HAQ");
    // Server data file 1 holds "react" at version 9, read back by GetServerDataNaamVersie and
    // GetFileServerData.
    store.putServerDataFile(u"P1"_s, 1, "react", 9);
}

void TestTServerMethods1Client::everyMethodReachesTheServer()
{
    QFETCH(bool, http);
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    TServerMethods1Client proxy(&connection, false);

    QCOMPARE(proxy.GetProjects(), u"P1"_s);
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
    // File 2 was never stored, and the proxy is expected to report -1 rather than throw.
    QCOMPARE(proxy.FileVersion(u"P1"_s, 2), -1);
    remote::StreamPtr file = proxy.GetFile(u"P1"_s, 1);
    QCOMPARE(readAll(file), QByteArray("members"));
    QCOMPARE(proxy.GetMobiel(u"P1"_s), 1);
    remote::StreamPtr mobile = proxy.GetFileMobiel(u"P1"_s, u"iPad"_s, 0);
    QCOMPARE(readAll(mobile), QByteArray("mobile members"));
    QCOMPARE(proxy.GetTouch(u"P1"_s), 1);
    remote::StreamPtr touch = proxy.GetFileTouch(u"P1"_s, u"Hal"_s, 3);
    QCOMPARE(readAll(touch), QByteArray("touch HAQ"));
    QCOMPARE(proxy.GetServerData(u"P1"_s), 1);
    qint32 version = 0;
    proxy.GetServerDataNaamVersie(u"P1"_s, 1, version);
    QCOMPARE(version, 9);
    remote::StreamPtr serverData = proxy.GetFileServerData(u"P1"_s, 1);
    QCOMPARE(readAll(serverData), QByteArray("react"));

    QBuffer content;
    content.setData("new settings");
    content.open(QIODevice::ReadOnly);
    proxy.PutFile(u"P1"_s, 0, &content);
    // File 0 did not exist before, so the first put gives it version 1.
    QCOMPARE(proxy.FileVersion(u"P1"_s, 0), 1);
    // The server read the buffer to its end, so it is rewound; otherwise the next put would send 0
    // bytes instead of all 12.
    content.seek(0);
    proxy.PutFileMobiel(u"P1"_s, u"iPhone"_s, 5, &content);
    content.seek(0);
    proxy.PutFileTouch(u"P1"_s, u"Hal"_s, 15, &content);
    // iPhone is a new mobile configuration, so the count rises from the seeded 1 to 2.
    QCOMPARE(proxy.GetMobiel(u"P1"_s), 2);
    QVERIFY(m_sim->store().configurationFile(u"P1"_s, Group::Touch, u"Hal"_s, 15).has_value());
    // The call log records the arguments and gives the stream only as its byte count ("new
    // settings" is 12 bytes).
    QVERIFY(m_sim->calls().contains(u"PutFileMobiel P1, iPhone, 5, <12 bytes>"_s));
}

void TestTServerMethods1Client::inOutValuesTravelBothWays()
{
    QFETCH(bool, http);
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    QString naam = u"mine"_s;
    qint32 versie = 7;
    // naam and versie go out as input ("mine", 7, as the log shows) and are overwritten with the
    // server's iPad, 2.
    proxy.GetMobielNaamVersie(u"P1"_s, 0, naam, versie);
    QCOMPARE(naam, u"iPad"_s);
    QCOMPARE(versie, 2);
    // The second call sends the values the first one returned, which the log below shows as "iPad,
    // 2".
    proxy.GetTouchNaamVersie(u"P1"_s, 0, naam, versie);
    QCOMPARE(naam, u"Hal"_s);
    QCOMPARE(versie, 4);
    QCOMPARE(m_sim->calls().mid(0, 2),
             (QStringList{u"GetMobielNaamVersie P1, 0, mine, 7"_s, u"GetTouchNaamVersie P1, 0, iPad, 2"_s}));
}

void TestTServerMethods1Client::oneCommandPerMethodReused()
{
    QFETCH(bool, http);
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    {
        TServerMethods1Client proxy(&connection, false);
        // No command exists until the first call; each method then creates one and keeps it.
        QCOMPARE(proxy.commandCount(), 0);
        proxy.FileVersion(u"P1"_s, 1);
        proxy.FileVersion(u"P1"_s, 2);
        // Two FileVersion calls share one command, so the count stays 1.
        QCOMPARE(proxy.commandCount(), 1);
        remote::StreamPtr first = proxy.GetFile(u"P1"_s, 1);
        QCOMPARE(readAll(first), QByteArray("members"));
        remote::StreamPtr second = proxy.GetFile(u"P1"_s, 1);
        QCOMPARE(readAll(second), QByteArray("members"));
        QCOMPARE(proxy.commandCount(), 2);
    }
    // The proxy is gone here, and the connection still counts exactly the two commands it made,
    // one per method.
    QCOMPARE(connection.commandsCreated(), 2);
    // Four calls in total reached the server: two FileVersion and two GetFile.
    QCOMPARE(m_sim->calls().size(), 4);
}

void TestTServerMethods1Client::httpCallsUseTheRestPaths()
{
    remote::Connection connection;
    m_sim->configure(connection, true);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    QString naam = u"Villa Zon/2"_s;
    qint32 versie = -1;
    proxy.GetMobielNaamVersie(u"P1"_s, 0, naam, versie);
    QBuffer content;
    content.setData("x");
    content.open(QIODevice::ReadOnly);
    proxy.PutFile(u"P1"_s, 3, &content);
    // Each argument becomes one percent-encoded path segment, so the space in "Villa Zon/2" turns
    // into %20 and its slash into %2F and it stays a single segment. PutFile's name travels as
    // %22PutFile%22, the double-quoted form, and its stream is not part of the path.
    QCOMPARE(m_sim->server().httpPaths(),
             (QStringList{u"/datasnap/rest/TServerMethods1/GetMobielNaamVersie/P1/0/Villa%20Zon%2F2/-1"_s,
                          u"/datasnap/rest/TServerMethods1/%22PutFile%22/P1/3"_s}));
}

void TestTServerMethods1Client::absentFileIsANullStream()
{
    QFETCH(bool, http);
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    // A missing file (file 2, or iPad file 5) comes back as an empty StreamPtr rather than an
    // exception.
    QVERIFY(!proxy.GetFile(u"P1"_s, 2));
    QVERIFY(!proxy.GetFileMobiel(u"P1"_s, u"iPad"_s, 5));
    // With nullStreams set the server answers null even for file 1, which does exist.
    m_sim->faults().nullStreams = true;
    QVERIFY(!proxy.GetFile(u"P1"_s, 1));
}

void TestTServerMethods1Client::byteArrayStreamsAreAccepted()
{
    QFETCH(bool, http);
    // With the byteArrays fault set, the same file must still arrive as a stream with the same
    // bytes.
    m_sim->faults().byteArrays = true;
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    remote::StreamPtr file = proxy.GetFile(u"P1"_s, 1);
    QCOMPARE(readAll(file), QByteArray("members"));
}

void TestTServerMethods1Client::serverErrorsCarryTheServersText()
{
    QFETCH(bool, http);
    // Only FileVersion fails, and it fails with exactly this text.
    m_sim->faults().errorMethod = u"FileVersion"_s;
    m_sim->faults().errorText = u"Project P1 is locked"_s;
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    try {
        proxy.FileVersion(u"P1"_s, 1);
        QFAIL("no error raised");
    } catch (const remote::ServerError &error) {
        QCOMPARE(error.message(), u"Project P1 is locked"_s);
    }
    // The command stays and serves the next call.
    m_sim->faults().errorMethod.clear();
    // Once the fault is cleared the same command answers normally, and no second command is
    // created.
    QCOMPARE(proxy.FileVersion(u"P1"_s, 1), 5);
    QCOMPARE(proxy.commandCount(), 1);
    // A configuration named ".." is expected to come back as a ServerError.
    QVERIFY_THROWS_EXCEPTION(remote::ServerError, proxy.GetFileMobiel(u"P1"_s, u".."_s, 0));
}

void TestTServerMethods1Client::streamOwnershipFollowsTheFlag()
{
    QFETCH(bool, http);
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    QPointer<QIODevice> received;
    // QPointer turns null once its object is deleted, so the checks below show whether the proxy
    // freed the buffer.
    QPointer<QBuffer> sent = new QBuffer;
    sent->setData("abc");
    sent->open(QIODevice::ReadOnly);
    {
        // With the flag false the proxy leaves the sent buffer alive.
        TServerMethods1Client proxy(&connection, false);
        proxy.PutFile(u"P1"_s, 0, sent);
        QVERIFY(sent);
        QVERIFY(sent->seek(0));
        remote::StreamPtr stream = proxy.GetFile(u"P1"_s, 1);
        received = stream.get();
        // Released from the StreamPtr so the received stream outlives the proxy; it is deleted by
        // hand further down.
        stream.release();
    }
    QVERIFY(sent && received);
    delete received.data();
    {
        // With the flag true the proxy takes the sent buffer, and both pointers are null once it
        // and the StreamPtr are gone.
        TServerMethods1Client proxy(&connection, true);
        proxy.PutFile(u"P1"_s, 0, sent);
        remote::StreamPtr stream = proxy.GetFile(u"P1"_s, 1);
        received = stream.get();
        QCOMPARE(readAll(stream), QByteArray("members"));
    }
    QVERIFY(!sent);
    QVERIFY(!received);
}

void TestTServerMethods1Client::refusedConnectionNamesTheAddress()
{
    QFETCH(bool, http);
    remote::Connection connection;
    m_sim->configure(connection, http);
    // The port is read while the simulator still holds it, so the message can be checked after the
    // simulator is destroyed.
    const QString port = connection.param(u"Port"_s);
    // Destroying the simulator closes its port, so open() below meets a refused connection.
    m_sim.reset();
    try {
        connection.open();
        QFAIL("a closed port was opened");
    } catch (const remote::TransportError &error) {
        QVERIFY2(error.message().contains(u"127.0.0.1:"_s + port), qPrintable(error.message()));
    }
    QVERIFY(!connection.connected());
    QVERIFY_THROWS_EXCEPTION(remote::TransportError, connection.transport());
    init();
}

void TestTServerMethods1Client::cutOffStreamFailsOnRead()
{
    QFETCH(bool, http);
    // File 2 is 300000 bytes, larger than several 32768-byte reads, so the cut-off can land
    // partway through.
    m_sim->store().putProjectFile(u"P1"_s, 2, QByteArray(300000, 'x'), 1);
    m_sim->faults().cutOff = true;
    remote::Connection connection;
    m_sim->configure(connection, http);
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    remote::StreamPtr stream = proxy.GetFile(u"P1"_s, 2);
    QVERIFY(stream);
    char block[32768];
    qint64 total = 0;
    qint64 count = 0;
    while ((count = stream->read(block, sizeof block)) > 0)
        total += count;
    // read() returns -1 on error and 0 at a clean end, so -1 with fewer than 300000 bytes means
    // the transfer broke rather than ended.
    QCOMPARE(count, qint64(-1));
    QVERIFY(total < 300000);
    QVERIFY2(stream->errorString().contains(u"broke off"_s), qPrintable(stream->errorString()));
}

void TestTServerMethods1Client::aNullConnectionIsRefused()
{
    // The one-argument constructor must refuse a null connection with a CommandError.
    QVERIFY_THROWS_EXCEPTION(remote::CommandError, TServerMethods1Client(nullptr));
}

QTEST_GUILESS_MAIN(TestTServerMethods1Client)
#include "tst_TServerMethods1Client.moc"
