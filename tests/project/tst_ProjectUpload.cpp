/*
 * Drives ProjectUpload against a SimulatedServer and checks, from the server's call log and the
 * local version.ini, which project files and configurations are sent, in what order, and which
 * versions are recorded. init gives each test function a fresh listening server and an empty
 * temporary folder, and the project always lives in its P1 subfolder. upload() points the shared
 * connection at the server over HTTP or TCP and runs one upload of P1. cleanup requires the
 * connection to be closed after every test, including those where the upload throws. Test
 * functions with a _data function of transport rows run once per transport.
 */
#include "project/sync/ProjectUpload.h"

#include "tests/support/SimulatedServer.h"
#include "tests/support/TestFiles.h"

#include "project/sync/TransferError.h"
#include "project/sync/UnsafeNameError.h"

#include "platform/core/IniFile.h"
#include "remote/ServerError.h"

#include <QDir>
#include <QFile>

using projectsync::ProjectUpload;
using Group = ProjectStore::Group;

using testfiles::writeFile;

class TestProjectUpload : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void onlyPresentProjectFilesAreSent_data() { addTransportRows(); }
    void onlyPresentProjectFilesAreSent();
    void configurationsGoInNameOrder_data() { addTransportRows(); }
    void configurationsGoInNameOrder();
    void theServersNameIsTheKey_data() { addTransportRows(); }
    void theServersNameIsTheKey();
    void missingProjectFolderSendsNothing();
    void serverErrorEndsTheUpload_data() { addTransportRows(); }
    void serverErrorEndsTheUpload();
    void aNameFromTheServerIsChecked_data();
    void aNameFromTheServerIsChecked();
    void nothingIsSentThatCannotBeRecorded_data();
    void nothingIsSentThatCannotBeRecorded();

private:
    // Path inside the P1 project folder; with no name it is the folder itself, ending in a slash.
    QString project(const QString &name = QString()) const { return m_localDir->path() + u"/P1/"_s + name; }
    void upload(bool http);
    // -99 is returned when the section or key is absent, so a result of -99 shows that nothing was
    // recorded under that key.
    int versionOf(const QString &section, const QString &key) const
    {
        return IniFile(project(u"version.ini"_s)).readInteger(section, key, -99);
    }

    std::unique_ptr<SimulatedServer> m_sim;
    std::unique_ptr<QTemporaryDir> m_localDir;
    // Shared by all test functions and handed to ProjectUpload by reference, so its state in
    // cleanup shows what each upload left behind.
    remote::Connection m_connection;
};

void TestProjectUpload::init()
{
    m_sim = std::make_unique<SimulatedServer>();
    // Without a listening server every later call log would be empty, so the test stops here.
    QVERIFY(m_sim->listening());
    m_localDir = std::make_unique<QTemporaryDir>();
}

void TestProjectUpload::cleanup()
{
    QVERIFY(!m_connection.connected());
}

void TestProjectUpload::upload(bool http)
{
    m_sim->configure(m_connection, http);
    ProjectUpload(m_connection, m_localDir->path()).run(u"P1"_s);
}

void TestProjectUpload::onlyPresentProjectFilesAreSent()
{
    QFETCH(bool, http);
    writeFile(project(u"ProjSett.ini"_s), "[settings]");
    writeFile(project(u"PXL.xml"_s), "<pxl/>");
    writeFile(project(u"ServerData/React.xml"_s), "react");
    m_sim->store().putProjectFile(u"P1"_s, 5, "older", 4);
    upload(http);
    // Only the two files written are sent: 10 bytes is "[settings]" and 6 bytes is "<pxl/>".
    // ServerData/React.xml is not among them.
    QCOMPARE(m_sim->calls(), (QStringList{u"PutFile P1, 0, <10 bytes>"_s, u"FileVersion P1, 0"_s,
                                          u"PutFile P1, 5, <6 bytes>"_s, u"FileVersion P1, 5"_s}));
    // ProjSett.ini was new on the server and is recorded as version 1; PXL.xml already stood at
    // version 4 there and is recorded as 5.
    QCOMPARE(versionOf(u"version"_s, u"ProjSett.ini"_s), 1);
    QCOMPARE(versionOf(u"version"_s, u"PXL.xml"_s), 5);
    QCOMPARE(m_sim->store().serverDataCount(u"P1"_s), 0);
}

void TestProjectUpload::configurationsGoInNameOrder()
{
    QFETCH(bool, http);
    // Made out of order; the server hears them in name order, each with its position.
    for (const QString &name : {u"b"_s, u"C"_s, u"a"_s})
        QVERIFY(QDir().mkpath(project(u"Mobiel/"_s + name)));
    writeFile(project(u"Mobiel/a/Members.xml"_s), "a members");
    writeFile(project(u"Mobiel/stray.xml"_s), "not a configuration");
    writeFile(project(u"Touch/Hal/MTSpeedButtons.xml"_s), "speed");
    for (const QString &name : {u"C"_s, u"a"_s, u"b"_s})
        m_sim->store().putConfiguration(u"P1"_s, Group::Mobiel, name, 0);
    upload(http);
    // Uppercase C sorts before a and b. Only a holds a file, so only a gets a PutFileMobiel.
    // stray.xml lies directly under Mobiel, is no configuration and is not sent. The Touch
    // configuration follows all Mobiel ones.
    const QStringList expected{
        u"GetMobielNaamVersie P1, 0, C, 0"_s,     u"PutFileMobiel P1, a, 0, <9 bytes>"_s,
        u"GetMobielNaamVersie P1, 1, a, 0"_s,     u"GetMobielNaamVersie P1, 2, b, 1"_s,
        u"PutFileTouch P1, Hal, 15, <5 bytes>"_s, u"GetTouchNaamVersie P1, 0, Hal, 0"_s};
    QCOMPARE(m_sim->calls(), expected);
    // a, which had a file sent, is recorded as 1; C, which had none, keeps the server's 0.
    QCOMPARE(versionOf(u"mobiel"_s, u"a"_s), 1);
    QCOMPARE(versionOf(u"mobiel"_s, u"C"_s), 0);
    QCOMPARE(versionOf(u"touch"_s, u"Hal"_s), 1);
}

void TestProjectUpload::theServersNameIsTheKey()
{
    QFETCH(bool, http);
    QVERIFY(QDir().mkpath(project(u"Mobiel/iPad"_s)));
    m_sim->store().putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 3);
    // The server answers with "Other" as the name of the configuration it holds at that position.
    m_sim->faults().configurationName = u"Other"_s;
    upload(http);
    // The version goes under the server's name, and the local folder name gets no entry.
    QCOMPARE(versionOf(u"mobiel"_s, u"Other"_s), 3);
    QCOMPARE(versionOf(u"mobiel"_s, u"iPad"_s), -99);
}

void TestProjectUpload::missingProjectFolderSendsNothing()
{
    upload(false);
    QVERIFY(m_sim->calls().isEmpty());
    // The upload does not create the missing project folder.
    QVERIFY(!QFileInfo::exists(project()));
}

void TestProjectUpload::serverErrorEndsTheUpload()
{
    QFETCH(bool, http);
    writeFile(project(u"ProjSett.ini"_s), "[settings]");
    writeFile(project(u"Members.xml"_s), "<members/>");
    m_sim->faults().errorMethod = u"PutFile"_s;
    // The server error reaches the caller as a remote::ServerError.
    QVERIFY_THROWS_EXCEPTION(remote::ServerError, upload(http));
    // Only the failing PutFile was made; no later call followed it and no version was recorded.
    QCOMPARE(m_sim->calls().size(), 1);
    QVERIFY(!QFile::exists(project(u"version.ini"_s)));
}

void TestProjectUpload::aNameFromTheServerIsChecked_data()
{
    QTest::addColumn<QString>("name");
    // Each name is either one that version.ini cannot hold as a key or one that points outside the
    // project folder.
    QTest::newRow("leads out") << u"../outside"_s;
    QTest::newRow("line break forging an entry") << u"iPad\n[version]\nMembers.xml=99"_s;
    QTest::newRow("equals sign") << u"a=b"_s;
    QTest::newRow("bracket in front") << u"[mobiel]"_s;
}

// The name the server returns for a position becomes a key of version.ini: one that version.ini
// cannot hold, or that leads out of the folder, is refused and nothing is recorded under it.
void TestProjectUpload::aNameFromTheServerIsChecked()
{
    QFETCH(QString, name);
    writeFile(project(u"Mobiel/iPad/Members.xml"_s), "<m/>");
    m_sim->store().putConfiguration(u"P1"_s, Group::Mobiel, u"iPad"_s, 3);
    m_sim->faults().configurationName = name;
    try {
        upload(false);
        // Reached only if the upload finished without refusing the name.
        QFAIL("the server's name was taken unchecked");
    } catch (const projectsync::UnsafeNameError &error) {
        QVERIFY2(error.message().contains(u"mobile-app configuration name"_s), qPrintable(error.message()));
    }
    // Neither the configuration section nor the file-version section is written.
    QVERIFY(!IniFile(project(u"version.ini"_s)).sectionExists(u"mobiel"_s));
    QVERIFY(!IniFile(project(u"version.ini"_s)).sectionExists(u"version"_s));
}

void TestProjectUpload::nothingIsSentThatCannotBeRecorded_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // A folder named version.ini blocks writing that file; the next three rows are configuration
    // folder names.
    QTest::newRow("version.ini is a folder") << u"version.ini"_s << u"cannot be written"_s;
    QTest::newRow("a name version.ini cannot hold") << u"Mobiel/a=b"_s << u"\"a=b\" is refused"_s;
    QTest::newRow("a blank in front") << u"Touch/ Hal"_s << u"\" Hal\" is refused"_s;
    // Touch/Hal is created by the test body, so hal differs from it only in case.
    QTest::newRow("names differing in case") << u"Touch/hal"_s << u"\"hal\" is refused"_s;
}

// Checked before the connection is opened: the server is left alone.
void TestProjectUpload::nothingIsSentThatCannotBeRecorded()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    writeFile(project(u"ProjSett.ini"_s), "[settings]");
    writeFile(project(u"Touch/Hal/Members.xml"_s), "<m/>");
    // The extra folder sits beside a valid project with a settings file and a Touch configuration,
    // so only that folder can cause the refusal.
    QVERIFY(QDir().mkpath(project(folder)));
    try {
        upload(false);
        QFAIL("an upload went ahead that could not be recorded");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
    }
    // An empty call log shows that nothing reached the server.
    QVERIFY(m_sim->calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestProjectUpload)
#include "tst_ProjectUpload.moc"
