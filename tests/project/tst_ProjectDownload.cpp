/*
 * Tests a project download against a simulated server, mostly once over TCP and once over HTTP,
 * with the transport taken from each row's http column. Each test fills the simulated server's
 * store and faults, then calls download(). download() points the one shared connection at the
 * server and runs a ProjectDownload into a fresh temporary folder. The test then checks the files
 * under P1 and the versions kept in version.ini. init builds a new server and folder before every
 * test, and cleanup checks afterwards that the connection was left closed, also when the run ended
 * in an exception.
 */
#include "project/sync/ProjectDownload.h"
#include "tests/support/NonRegularFiles.h"

#include "tests/support/SimulatedServer.h"
#include "tests/support/TestFiles.h"

#include "project/sync/TransferError.h"
#include "project/sync/UnsafeNameError.h"

#include "platform/core/IniFile.h"
#include "remote/ServerError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using projectsync::ProjectDownload;
using Group = ProjectStore::Group;

using testfiles::readFile;
using testfiles::writeFile;

// Each slot that has a matching _data slot runs once per row that the data slot adds; the rest run
// once.
class TestProjectDownload : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyFolderFetchesEveryVersionedFile_data() { addTransportRows(); }
    void emptyFolderFetchesEveryVersionedFile();
    void recordedVersionDecides_data();
    void recordedVersionDecides();
    void configurationsAndServerData_data() { addTransportRows(); }
    void configurationsAndServerData();
    void nullStreamsWriteNothing_data() { addTransportRows(); }
    void nullStreamsWriteNothing();
    void cutOffTransferKeepsTheOldFileAndVersion_data() { addTransportRows(); }
    void cutOffTransferKeepsTheOldFileAndVersion();
    void largeSlowFileArrivesWhole_data() { addTransportRows(); }
    void largeSlowFileArrivesWhole();
    void unsafeProjectIdIsRefused_data();
    void unsafeProjectIdIsRefused();
    void unsafeConfigurationNameIsRefused_data();
    void unsafeConfigurationNameIsRefused();
    void serverErrorEndsTheDownloadAndClosesTheConnection_data() { addTransportRows(); }
    void serverErrorEndsTheDownloadAndClosesTheConnection();
    void interruptedConfigurationKeepsItsOldVersion_data() { addTransportRows(); }
    void interruptedConfigurationKeepsItsOldVersion();
    void namesDifferingOnlyInCaseAreRefused();
    void anInterruptedGroupRecordsOnlyWhatIsInPlace_data() { addTransportRows(); }
    void anInterruptedGroupRecordsOnlyWhatIsInPlace();
    void anImplausibleCountIsRefusedAtOnce_data();
    void anImplausibleCountIsRefusedAtOnce();
    void whetherTheServerKnowsTheProject_data();
    void whetherTheServerKnowsTheProject();
    void versionFileThatIsNoRegularFileIsAnError_data();
    void versionFileThatIsNoRegularFileIsAnError();

private:
    // The path is always under the P1 folder, whatever project ID the download was given; passing
    // an empty name gives the project folder itself with a trailing slash, as used for mkpath and
    // entry lists.
    QString project(const QString &name = u"P1"_s) const { return m_localDir->path() + u"/P1/"_s + name; }
    void download(bool http, const QString &projectId = u"P1"_s);
    int versionOf(const QString &section, const QString &key) const
    {
        // -99 is the default for an absent key, so tests compare against -99 to assert that no
        // version was recorded at all.
        return IniFile(project(u"version.ini"_s)).readInteger(section, key, -99);
    }

    // Rebuilt by init for every test, so store contents, faults and the call log never carry over
    // from one test to the next.
    std::unique_ptr<SimulatedServer> m_sim;
    std::unique_ptr<QTemporaryDir> m_localDir;
    // Kept across tests and configured again on every download; cleanup asserts that it ends each
    // test disconnected.
    remote::Connection m_connection;
};

void TestProjectDownload::init()
{
    m_sim = std::make_unique<SimulatedServer>();
    QVERIFY(m_sim->listening());
    m_localDir = std::make_unique<QTemporaryDir>();
}

void TestProjectDownload::cleanup()
{
    // Holds for every test, including those where run() throws, so the download must drop the
    // connection on its error paths too.
    QVERIFY(!m_connection.connected());
}

void TestProjectDownload::download(bool http, const QString &projectId)
{
    m_sim->configure(m_connection, http);
    // The download gets the local root, not the project folder; run() creates the P1 folder below
    // it from the project ID.
    ProjectDownload(m_connection, m_localDir->path()).run(projectId);
}

void TestProjectDownload::emptyFolderFetchesEveryVersionedFile()
{
    QFETCH(bool, http);
    ProjectStore &store = m_sim->store();
    // Arguments are project, file number, content and version: here number 0 becomes ProjSett.ini,
    // 1 Members.xml, 33 NuvoFavorites.xml and 5 PXL.xml.
    store.putProjectFile(u"P1"_s, 0, "[settings]", 0);
    store.putProjectFile(u"P1"_s, 1, "<members/>", 3);
    store.putProjectFile(u"P1"_s, 33, "<favorites/>", 12);
    // Version -1 marks a file that is never fetched: PXL.xml is neither written nor given a
    // version entry.
    store.putProjectFile(u"P1"_s, 5, "<never/>", -1);
    download(http);
    QCOMPARE(readFile(project(u"ProjSett.ini"_s)), QByteArray("[settings]"));
    QCOMPARE(readFile(project(u"Members.xml"_s)), QByteArray("<members/>"));
    QCOMPARE(readFile(project(u"NuvoFavorites.xml"_s)), QByteArray("<favorites/>"));
    QVERIFY(!QFile::exists(project(u"PXL.xml"_s)));
    // Version 0 is still recorded, so only the negative version keeps a file out.
    QCOMPARE(versionOf(u"version"_s, u"ProjSett.ini"_s), 0);
    QCOMPARE(versionOf(u"version"_s, u"Members.xml"_s), 3);
    QCOMPARE(versionOf(u"version"_s, u"PXL.xml"_s), -99);
    // With no configurations or server data in the store, neither the Mobiel nor the ServerData
    // folder is created.
    QVERIFY(!QFileInfo::exists(project(u"Mobiel"_s)));
    QVERIFY(!QFileInfo::exists(project(u"ServerData"_s)));
    // Nothing names the server-data entry without a configuration.
    QVERIFY(!IniFile(project(u"version.ini"_s)).sectionExists(u"serverdata"_s));
}

// The server holds version 3. A recorded 2 is older and fetched; a recorded 3 or 4 keeps the local
// copy and its version.
void TestProjectDownload::recordedVersionDecides_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<bool>("fetched");
    for (const bool http : {false, true}) {
        const char *transport = http ? "http" : "tcp";
        QTest::addRow("%s, older", transport) << http << 2 << true;
        QTest::addRow("%s, equal", transport) << http << 3 << false;
        QTest::addRow("%s, newer", transport) << http << 4 << false;
    }
}

void TestProjectDownload::recordedVersionDecides()
{
    QFETCH(bool, http);
    QFETCH(int, recorded);
    QFETCH(bool, fetched);
    m_sim->store().putProjectFile(u"P1"_s, 1, "server copy", 3);
    writeFile(project(u"Members.xml"_s), "local copy");
    IniFile(project(u"version.ini"_s)).writeInteger(u"version"_s, u"Members.xml"_s, recorded);
    download(http);
    QCOMPARE(readFile(project(u"Members.xml"_s)),
             fetched ? QByteArray("server copy") : QByteArray("local copy"));
    QCOMPARE(versionOf(u"version"_s, u"Members.xml"_s), fetched ? 3 : recorded);
    // The call log shows that a file not needed is not even requested, not merely left unwritten.
    QCOMPARE(m_sim->calls().contains(u"GetFile P1, 1"_s), fetched);
}

void TestProjectDownload::configurationsAndServerData()
{
    QFETCH(bool, http);
    ProjectStore &store = m_sim->store();
    // Configuration versions are given here; file numbers count within each group, so Mobiel file
    // 0 is Members.xml while Touch file 0 is ProjSett.ini.
    store.putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 2);
    store.putConfigurationFile(u"P1"_s, Group::Mobiel, u"iPad"_s, 0, "ipad members");
    store.putConfigurationFile(u"P1"_s, Group::Mobiel, u"iPad"_s, 5, "ipad settings");
    // iPhone has no files, yet it still gets its folder and its version 6.
    store.putConfiguration(u"P1"_s, Group::Mobiel, u"iPhone"_s, 6);
    store.putConfiguration(u"P1"_s, Group::Touch, u"Hal"_s, 4);
    store.putConfigurationFile(u"P1"_s, Group::Touch, u"Hal"_s, 0, "hal settings");
    store.putConfigurationFile(u"P1"_s, Group::Touch, u"Hal"_s, 15, "hal speed buttons");
    // Server-data file 1 becomes ServerData/React.xml; file 0, WOLAct.xml, is absent from the
    // store and so is not written.
    store.putServerDataFile(u"P1"_s, 1, "react", 9);
    // An existing configuration folder is written over.
    writeFile(project(u"Mobiel/iPad/Members.xml"_s), "old");
    download(http);
    QCOMPARE(readFile(project(u"Mobiel/iPad/Members.xml"_s)), QByteArray("ipad members"));
    QCOMPARE(readFile(project(u"Mobiel/iPad/iPhoneSettings.xml"_s)), QByteArray("ipad settings"));
    QVERIFY(QFileInfo(project(u"Mobiel/iPhone"_s)).isDir());
    QCOMPARE(readFile(project(u"Touch/Hal/ProjSett.ini"_s)), QByteArray("hal settings"));
    QCOMPARE(readFile(project(u"Touch/Hal/MTSpeedButtons.xml"_s)), QByteArray("hal speed buttons"));
    QCOMPARE(readFile(project(u"ServerData/React.xml"_s)), QByteArray("react"));
    QVERIFY(!QFile::exists(project(u"ServerData/WOLAct.xml"_s)));
    QCOMPARE(versionOf(u"mobiel"_s, u"iPad"_s), 2);
    QCOMPARE(versionOf(u"mobiel"_s, u"iPhone"_s), 6);
    QCOMPARE(versionOf(u"touch"_s, u"Hal"_s), 4);
    // The server-data entry goes under the last configuration name.
    QCOMPARE(versionOf(u"serverdata"_s, u"Hal"_s), 9);
    // Naam and Versie go on from one call to the next, from mobile to touch.
    QVERIFY(m_sim->calls().contains(u"GetMobielNaamVersie P1, 1, iPad, 2"_s));
    // The index starts again at 0 for the touch group, while the name and version passed are
    // iPhone and 6, the mobile group's last.
    QVERIFY(m_sim->calls().contains(u"GetTouchNaamVersie P1, 0, iPhone, 6"_s));
    // The server-data call gets Hal's version 4 but no name, although its entry is recorded under
    // Hal.
    QVERIFY(m_sim->calls().contains(u"GetServerDataNaamVersie P1, 0, 4"_s));
}

void TestProjectDownload::nullStreamsWriteNothing()
{
    QFETCH(bool, http);
    m_sim->store().putProjectFile(u"P1"_s, 1, "members", 3);
    m_sim->store().putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 2);
    m_sim->store().putServerDataFile(u"P1"_s, 0, "wol", 1);
    // Every file the server sends arrives as a null stream; the stored contents above are never
    // delivered.
    m_sim->faults().nullStreams = true;
    download(http);
    QVERIFY(!QFile::exists(project(u"Members.xml"_s)));
    // Neither the file nor its version is written when its stream is null.
    QCOMPARE(versionOf(u"version"_s, u"Members.xml"_s), -99);
    QVERIFY(!QFileInfo::exists(project(u"ServerData"_s)));
    // The serverdata entry is still recorded under the configuration name iPad, with 0 rather than
    // the stored version 1.
    QCOMPARE(versionOf(u"serverdata"_s, u"iPad"_s), 0);
}

void TestProjectDownload::cutOffTransferKeepsTheOldFileAndVersion()
{
    QFETCH(bool, http);
    // 200000 bytes are enough for the cut-off fault to stop the transfer partway.
    m_sim->store().putProjectFile(u"P1"_s, 1, QByteArray(200000, 'n'), 8);
    writeFile(project(u"Members.xml"_s), "old and whole");
    IniFile(project(u"version.ini"_s)).writeInteger(u"version"_s, u"Members.xml"_s, 7);
    m_sim->faults().cutOff = true;
    try {
        download(http);
        QFAIL("a cut-off transfer passed for complete");
    } catch (const Error &error) {
        // Any Error is accepted here; only its message is checked.
        QVERIFY2(error.message().contains(u"broke off"_s), qPrintable(error.message()));
    }
    QCOMPARE(readFile(project(u"Members.xml"_s)), QByteArray("old and whole"));
    QCOMPARE(versionOf(u"version"_s, u"Members.xml"_s), 7);
    // Only Members.xml and version.ini remain, hidden files counted, so no partly written file is
    // left behind.
    QCOMPARE(QDir(project(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The server sends in blocks with pauses between: every read before the end is a short one.
void TestProjectDownload::largeSlowFileArrivesWhole()
{
    QFETCH(bool, http);
    // Each byte depends on its position, so a lost, doubled or reordered block changes the file
    // compared below.
    QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 251);
    // File number 20 is HAQ.xml.
    m_sim->store().putProjectFile(u"P1"_s, 20, content, 1);
    // Pause in milliseconds between the blocks the server sends.
    m_sim->faults().slowBlockMs = 2;
    download(http);
    QCOMPARE(readFile(project(u"HAQ.xml"_s)), content);
    QCOMPARE(versionOf(u"version"_s, u"HAQ.xml"_s), 1);
}

void TestProjectDownload::unsafeProjectIdIsRefused_data()
{
    QTest::addColumn<QString>("projectId");
    // An empty QString gives an empty project ID.
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("slash") << u"a/b"_s;
    QTest::newRow("backslash") << u"a\\b"_s;
    QTest::newRow("absolute") << u"/etc"_s;
    // The _s literal takes the string's full length, so the embedded NUL stays in the ID.
    QTest::newRow("NUL") << u"a\0b"_s;
    QTest::newRow("line feed") << u"a\nb"_s;
}

void TestProjectDownload::unsafeProjectIdIsRefused()
{
    QFETCH(QString, projectId);
    try {
        download(false, projectId);
        QFAIL("an unsafe project ID was taken");
    } catch (const projectsync::UnsafeNameError &error) {
        QVERIFY2(error.message().contains(u"project ID"_s), qPrintable(error.message()));
    }
    // The ID is refused before any call reaches the server and before anything is created on disk.
    QVERIFY(m_sim->calls().isEmpty());
    QVERIFY(QDir(m_localDir->path()).isEmpty());
}

void TestProjectDownload::unsafeConfigurationNameIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("leads out") << u"../../outside"_s;
    QTest::newRow("absolute") << u"/tmp/outside"_s;
    // A trailing carriage return is refused as well as path parts.
    QTest::newRow("carriage return") << u"iPad\r"_s;
    // Names that version.ini cannot keep as keys.
    QTest::newRow("equals sign") << u"a=b"_s;
    QTest::newRow("leading blank") << u" iPad"_s;
    QTest::newRow("trailing blank") << u"iPad "_s;
    QTest::newRow("semicolon in front") << u";iPad"_s;
    QTest::newRow("bracket in front") << u"[iPad]"_s;
}

void TestProjectDownload::unsafeConfigurationNameIsRefused()
{
    QFETCH(QString, name);
    // The stored iPad configuration gives the download something to fetch; the fault supplies the
    // name under test.
    m_sim->store().putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 2);
    m_sim->store().putConfigurationFile(u"P1"_s, Group::Mobiel, u"iPad"_s, 0, "members");
    m_sim->faults().configurationName = name;
    try {
        download(true);
        QFAIL("an unsafe configuration name was taken");
    } catch (const projectsync::UnsafeNameError &error) {
        QVERIFY2(error.message().contains(u"configuration name"_s), qPrintable(error.message()));
    }
    // entryList on a missing folder is also empty, so this passes whether Mobiel was created or
    // not, as long as it holds nothing.
    QCOMPARE(QDir(project(u"Mobiel"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // Only P1 exists in the local root, so nothing was written outside the project folder.
    QCOMPARE(QDir(m_localDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"P1"_s});
    QVERIFY(!IniFile(project(u"version.ini"_s)).sectionExists(u"mobiel"_s));
}

void TestProjectDownload::serverErrorEndsTheDownloadAndClosesTheConnection()
{
    QFETCH(bool, http);
    m_sim->store().putProjectFile(u"P1"_s, 1, "members", 3);
    // The fault makes the named server method fail with the given text.
    m_sim->faults().errorMethod = u"GetMobiel"_s;
    m_sim->faults().errorText = u"Mobiel niet beschikbaar"_s;
    QVERIFY_THROWS_EXCEPTION(remote::ServerError, download(http));
    // The project files come before the mobile group, and their file and version stay in place
    // after the error ends the run.
    QCOMPARE(readFile(project(u"Members.xml"_s)), QByteArray("members"));
    QCOMPARE(versionOf(u"version"_s, u"Members.xml"_s), 3);
}

// A configuration's version is recorded only once all its files are in: one that broke off keeps
// the version it had, so that the next download fetches it again.
void TestProjectDownload::interruptedConfigurationKeepsItsOldVersion()
{
    QFETCH(bool, http);
    ProjectStore &store = m_sim->store();
    store.putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 2);
    // Configuration file 3 of the Mobiel group becomes iPhoneBut.xml.
    store.putConfigurationFile(u"P1"_s, Group::Mobiel, u"iPad"_s, 3, QByteArray(200000, 'b'));
    // The project folder must exist before version.ini can be written with the older version 1.
    QVERIFY(QDir().mkpath(project(QString())));
    IniFile(project(u"version.ini"_s)).writeInteger(u"mobiel"_s, u"iPad"_s, 1);
    m_sim->faults().cutOff = true;
    QVERIFY_THROWS_EXCEPTION(Error, download(http));
    QCOMPARE(versionOf(u"mobiel"_s, u"iPad"_s), 1);
    QVERIFY(!QFile::exists(project(u"Mobiel/iPad/iPhoneBut.xml"_s)));
    // Default-constructed faults clear the cut-off; the second run on the same connection then
    // completes.
    m_sim->faults() = RemoteFaults();
    download(http);
    QCOMPARE(versionOf(u"mobiel"_s, u"iPad"_s), 2);
    QCOMPARE(readFile(project(u"Mobiel/iPad/iPhoneBut.xml"_s)), QByteArray(200000, 'b'));
}

// The project files' versions are written together, also when the group breaks off: those in place
// are recorded, the one that failed and those after it are not.
void TestProjectDownload::anInterruptedGroupRecordsOnlyWhatIsInPlace()
{
    QFETCH(bool, http);
    ProjectStore &store = m_sim->store();
    store.putProjectFile(u"P1"_s, 0, "[settings]", 3);
    store.putProjectFile(u"P1"_s, 1, "<members/>", 4);
    // Files are fetched in number order 0, 1, 5, 9, so PXL.xml (5) fails after two have been put
    // in place and before VOY.xml (9).
    store.putProjectFile(u"P1"_s, 5, "<pxl/>", 5);
    store.putProjectFile(u"P1"_s, 9, "<voy/>", 6);
    // A folder in the way of PXL.xml: that file cannot be put in place.
    QVERIFY(QDir().mkpath(project(u"PXL.xml/in the way"_s)));
    QVERIFY_THROWS_EXCEPTION(projectsync::TransferError, download(http));
    QCOMPARE(versionOf(u"version"_s, u"ProjSett.ini"_s), 3);
    QCOMPARE(versionOf(u"version"_s, u"Members.xml"_s), 4);
    QCOMPARE(versionOf(u"version"_s, u"PXL.xml"_s), -99);
    QCOMPARE(versionOf(u"version"_s, u"VOY.xml"_s), -99);
    QVERIFY(!QFile::exists(project(u"VOY.xml"_s)));
}

// version.ini matches names without regard to case: a second name that differs only in case would
// share the first one's version, so it is refused before any of its files is written.
void TestProjectDownload::namesDifferingOnlyInCaseAreRefused()
{
    ProjectStore &store = m_sim->store();
    // Tablet is stored before tablet, so Tablet is downloaded and recorded in full before tablet
    // is met and refused.
    for (const QString &name : {u"Tablet"_s, u"tablet"_s}) {
        store.putConfiguration(u"P1"_s, Group::Touch, name, 4);
        // Touch file 1 becomes Members.xml, holding the configuration's own name as content.
        store.putConfigurationFile(u"P1"_s, Group::Touch, name, 1, name.toUtf8());
    }
    try {
        download(false);
        QFAIL("two names that version.ini cannot tell apart were taken");
    } catch (const projectsync::UnsafeNameError &error) {
        QVERIFY2(error.message().contains(u"\"tablet\" is refused"_s), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"letter case"_s), qPrintable(error.message()));
    }
    QCOMPARE(readFile(project(u"Touch/Tablet/Members.xml"_s)), QByteArray("Tablet"));
    QCOMPARE(QDir(project(u"Touch"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{u"Tablet"_s});
    QCOMPARE(versionOf(u"touch"_s, u"Tablet"_s), 4);
}

void TestProjectDownload::anImplausibleCountIsRefusedAtOnce_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("refused");
    // The largest 32-bit value and 1001 are both over the limit and refused before any
    // configuration is asked for.
    QTest::newRow("largest 32-bit integer") << qint64(2147483647) << true;
    QTest::newRow("one more than the limit") << qint64(1001) << true;
    // Within the limit, a count the server cannot back up ends at its first missing configuration.
    QTest::newRow("the limit") << qint64(1000) << false;
}

void TestProjectDownload::anImplausibleCountIsRefusedAtOnce()
{
    QFETCH(qint64, count);
    QFETCH(bool, refused);
    m_sim->faults().configurationCount = count;
    try {
        download(false);
        QFAIL("a count without configurations passed");
    } catch (const projectsync::TransferError &error) {
        QVERIFY(refused);
        // The message states the count exactly as the server reported it.
        QVERIFY2(error.message().contains(u"the server reports %1 mobile-app configurations"_s.arg(count)),
                 qPrintable(error.message()));
    } catch (const remote::ServerError &error) {
        // At the limit, the run ends instead with the server's error for the first configuration
        // it cannot supply.
        QVERIFY2(!refused, qPrintable(error.message()));
    }
    // In no row is a second configuration asked for after an empty first, so even the accepted
    // count stops at its first missing configuration.
    QVERIFY(!m_sim->calls().contains(u"GetMobielNaamVersie P1, 1, , 0"_s));
    // The Mobiel folder is only required to be absent when the count was refused.
    QVERIFY(!QFileInfo::exists(project(u"Mobiel"_s)) || !refused);
}

void TestProjectDownload::whetherTheServerKnowsTheProject_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("known");
    // An empty store: run() ends without an exception, yet the project counts as unknown.
    QTest::newRow("nothing") << u""_s << false;
    QTest::newRow("a project file") << u"file"_s << true;
    // A configuration with no files is enough for the server to know the project.
    QTest::newRow("an empty configuration") << u"configuration"_s << true;
    QTest::newRow("server data") << u"server data"_s << true;
}

void TestProjectDownload::whetherTheServerKnowsTheProject()
{
    QFETCH(QString, what);
    QFETCH(bool, known);
    ProjectStore &store = m_sim->store();
    if (what == u"file"_s)
        store.putProjectFile(u"P1"_s, 7, "x", 0);
    else if (what == u"configuration"_s)
        store.putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 0);
    else if (what == u"server data"_s)
        store.putServerDataFile(u"P1"_s, 1, "x", 0);
    m_sim->configure(m_connection, false);
    // Built directly instead of through download(), because serverKnowsProject() is read from the
    // object after run().
    ProjectDownload download(m_connection, m_localDir->path());
    download.run(u"P1"_s);
    QCOMPARE(download.serverKnowsProject(), known);
}

void TestProjectDownload::versionFileThatIsNoRegularFileIsAnError_data()
{
    QTest::addColumn<nonregular::Kind>("kind");
    nonregular::addRows();
}

void TestProjectDownload::versionFileThatIsNoRegularFileIsAnError()
{
    QFETCH(nonregular::Kind, kind);
    m_sim->store().putProjectFile(u"P1"_s, 1, "<members/>", 3);
    QVERIFY(QDir().mkpath(project(QString())));
    // Puts an entry of the given kind where version.ini should be, inside the project folder
    // created just above.
    QVERIFY(nonregular::make(kind, project(u"version.ini"_s)));
    try {
        download(false);
        QFAIL("the download ended without an error");
    } catch (const Error &error) {
        // The error must name the version.ini path so that the entry can be found.
        QVERIFY2(error.message().contains(project(u"version.ini"_s)), qPrintable(error.message()));
    }
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestProjectDownload)
#include "tst_ProjectDownload.moc"
