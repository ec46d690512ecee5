/*
 * Tests TUpdateCheckVCL against a simulated release server on a loopback port, with fake dialogs,
 * a fake shell and a temporary program folder in place of the desktop. Each test builds an
 * UpdateFixture pointed at a server address, calls Check4Update for kApp at local release 2, and
 * waits for checkEnded. It then reads the form's outcome, fields and saved Update.txt, and what
 * the fakes recorded. The cases cover how the REL line decides updateReady, how a failed check
 * keeps earlier state and the last good file, and what StartTheDownload opens.
 */
#include "tests/support/LogRecorder.h"
#include "tools/testkit/FakeDialogs.h"
#include "tools/testkit/FakeShell.h"
#include "tools/testkit/TempProgramDir.h"

#include "tools/norvex-sim/ReleaseServer.h"
#include "updateform/TUpdateCheckVCL.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Section the form looks for; several rows put an [Other] section with REL=9 before it, which must
// not count.
const QString kApp = u"NXSXEServerMessages"_s;
// Notification expected only when the remote release is higher than the local 2.
const QString kNewest = u"Er is een update beschikbaar\nHet downloaden start automatisch als je de software "
                        u"afsluit.\nHet starten van de installatie moet je manueel doen!"_s;
// Expected whenever the remote release is not higher, including when it reads as 0.
const QString kCurrent = u"Je gebruikt de recentste versie"_s;

// The simulated maker's web server on a free loopback port.
struct WebServer : ReleaseServer
{
    WebServer() { listen(0); }
};

struct UpdateFixture
{
    // form is declared after dir, dialogs and shell, so those members already exist when the form
    // receives them.
    explicit UpdateFixture(const QString &site) : form(MakerSite(site), dir.path(), dialogs, shell) {}

    // Runs one check to its end.
    void check()
    {
        // The spy is made before the call so that an end signalled during Check4Update is still
        // caught.
        QSignalSpy ended(&form, &TUpdateCheckVCL::checkEnded);
        // 2 is the local release every row checks in edLocalRel.
        form.Check4Update(kApp, 2);
        QVERIFY(ended.wait(10000));
    }

    TempProgramDir dir;
    FakeDialogs dialogs;
    FakeShell shell;
    TUpdateCheckVCL form;
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void failedCheckChangesNothing_data();
    void failedCheckChangesNothing();
    void everyCheckRewritesTheLocalCopy();
    void slowServerFinishesAfterTheIndicatorLooked();
    void downloadOpensTheReleaseOrTheFolder_data();
    void downloadOpensTheReleaseOrTheFolder();
    void downloadDoesNothingWithoutAnUpdate();
    void logsTheCheck();
};

void TestUpdateCheck::outcomes_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("windows");

    const auto section = [](const QByteArray &rel) {
        // For example section("REL=3\r\n") serves REL=9 under [Other] and REL=3 under the app's
        // section; 3 > 2 makes the row ready with kNewest.
        return "[Other]\r\nREL=9\r\n[NXSXEServerMessages]\r\n" + rel + "DLFW=Setup.exe\r\nDLFM=Setup.dmg\r\n";
    };
    QTest::newRow("same release") << section("REL=2\r\n") << false << u"2"_s << kCurrent << u"Setup.exe"_s;
    QTest::newRow("newer release") << section("REL=3\r\n") << true << u"3"_s << kNewest << u"Setup.exe"_s;
    QTest::newRow("older release") << section("REL=1\r\n") << false << u"1"_s << kCurrent << u"Setup.exe"_s;
    // Missing, empty and non-numeric REL values all show as "0", so none of them reports an
    // update.
    QTest::newRow("REL missing") << section("") << false << u"0"_s << kCurrent << u"Setup.exe"_s;
    QTest::newRow("REL empty") << section("REL=\r\n") << false << u"0"_s << kCurrent << u"Setup.exe"_s;
    QTest::newRow("REL no number") << section("REL=3b\r\n") << false << u"0"_s << kCurrent << u"Setup.exe"_s;
    // Without the app's section, the DLFW under [Other] is not taken, so the Windows file name
    // stays empty.
    QTest::newRow("no section") << QByteArray("[Other]\nREL=9\nDLFW=x\n") << false << u"0"_s << kCurrent
                                << QString();
    // An empty body still ends as Done, and the saved copy is empty too.
    QTest::newRow("empty description") << QByteArray() << false << u"0"_s << kCurrent << QString();
}

void TestUpdateCheck::outcomes()
{
    QFETCH(QByteArray, description);
    QFETCH(bool, ready);
    QFETCH(QString, remote);
    QFETCH(QString, memo);
    QFETCH(QString, windows);
    WebServer server;
    server.setBody(description);
    UpdateFixture f(server.address());
    f.check();
    // A single request per check, for the description file under /Software/.
    QCOMPARE(server.requests(), QStringList{u"/Software/Update.ini"_s});
    QCOMPARE(f.form.outcome(), UpdateCheck::Outcome::Done);
    QCOMPARE(f.form.updateReady(), ready);
    QCOMPARE(f.form.edLocalRel->text(), u"2"_s);
    QCOMPARE(f.form.edRemoteRel->text(), remote);
    QCOMPARE(f.form.memNotification->toPlainText(), memo);
    QCOMPARE(f.form.DownLoadFileWindows, windows);
    // The local copy holds exactly the served bytes, \r\n endings included.
    QCOMPARE(f.dir.read(u"Update.txt"_s), description);
}

void TestUpdateCheck::failedCheckChangesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("breakTransfer");
    QTest::addColumn<bool>("unreachable");
    QTest::newRow("unreachable server") << 200 << false << true;
    QTest::newRow("HTTP error") << 404 << false << false;
    QTest::newRow("server error") << 500 << false << false;
    QTest::newRow("broken transfer") << 200 << true << false;
}

void TestUpdateCheck::failedCheckChangesNothing()
{
    QFETCH(int, status);
    QFETCH(bool, breakTransfer);
    QFETCH(bool, unreachable);

    // A first check finds a newer release...
    WebServer good;
    good.setBody("[NXSXEServerMessages]\nREL=5\nDLFW=a.exe\n");
    UpdateFixture f(good.address());
    f.check();
    QVERIFY(f.form.updateReady());

    // ...and a failing one leaves all of that as it was.
    WebServer bad;
    bad.setStatus(status);
    bad.setBrokenTransfer(breakTransfer);
    bad.setBody("[NXSXEServerMessages]\nREL=1\nDLFW=b.exe\n");
    // A new fixture is a new form, so the earlier good state is seeded by hand: the saved file and
    // UpdateReady.
    UpdateFixture again(unreachable ? u"http://127.0.0.1:1"_s : bad.address());
    const QByteArray lastGood = "[NXSXEServerMessages]\nREL=5\nDLFW=a.exe\n";
    again.dir.write(u"Update.txt"_s, lastGood);
    again.form.UpdateReady = true;
    again.check();
    QCOMPARE(again.form.outcome(), UpdateCheck::Outcome::Failed);
    QVERIFY(again.form.updateReady());
    // The fresh form's fields stay unfilled after a failure: release "0", no notification, no file
    // name.
    QCOMPARE(again.form.edRemoteRel->text(), u"0"_s);
    QVERIFY(again.form.memNotification->toPlainText().isEmpty());
    QVERIFY(again.form.DownLoadFileWindows.isEmpty());
    // A failed check shows no message or error dialog.
    QVERIFY(again.dialogs.messages.isEmpty() && again.dialogs.errors.isEmpty());
    // The last good description stays, with no half-written copy beside it.
    QCOMPARE(again.dir.read(u"Update.txt"_s), lastGood);
    // Only Update.txt is in the folder, so no partial download file is left behind.
    QCOMPARE(QDir(again.dir.path()).entryList(QDir::Files), QStringList{u"Update.txt"_s});
}

void TestUpdateCheck::everyCheckRewritesTheLocalCopy()
{
    WebServer server;
    server.setBody("[NXSXEServerMessages]\nREL=3\n");
    UpdateFixture f(server.address());
    // A copy longer than the new body shows that the file is truncated, not overwritten in place.
    f.dir.write(u"Update.txt"_s, QByteArray(5000, 'x'));
    f.check();
    QCOMPARE(f.dir.read(u"Update.txt"_s), server.body());
    // The second check serves an older release, which must turn updateReady off again.
    server.setBody("[NXSXEServerMessages]\nREL=1\n");
    f.check();
    QCOMPARE(f.dir.read(u"Update.txt"_s), server.body());
    QVERIFY(!f.form.updateReady());
}

void TestUpdateCheck::slowServerFinishesAfterTheIndicatorLooked()
{
    WebServer server;
    server.setBody("[NXSXEServerMessages]\nREL=3\n");
    // A 300 ms delay makes the answer arrive after the reads just below.
    server.setDelay(300);
    UpdateFixture f(server.address());
    QSignalSpy ended(&f.form, &TUpdateCheckVCL::checkEnded);
    f.form.Check4Update(kApp, 2);
    // What the main window's indicator reads when its tick comes before the answer.
    QCOMPARE(f.form.outcome(), UpdateCheck::Outcome::Pending);
    QVERIFY(!f.form.updateReady());
    int endedSeen = 0;
    // Set while the check is still pending; the answer must call it once.
    f.form.setEndedHandler([&] { ++endedSeen; });
    QVERIFY(ended.wait(10000));
    QCOMPARE(f.form.outcome(), UpdateCheck::Outcome::Done);
    QVERIFY(f.form.updateReady());
    // The main window hears of the late answer.
    QCOMPARE(endedSeen, 1);
}

void TestUpdateCheck::downloadOpensTheReleaseOrTheFolder_data()
{
    QTest::addColumn<QByteArray>("windows");
    QTest::addColumn<QString>("address");
    // The space in the file name is percent-encoded as %20 under /Software/.
    QTest::newRow("release file") << QByteArray("NXSetup 3.exe") << u"/Software/NXSetup%203.exe"_s;
    // With no DLFW value, the download address is the /Software/ folder itself.
    QTest::newRow("no file name: the folder") << QByteArray() << u"/Software/"_s;
}

void TestUpdateCheck::downloadOpensTheReleaseOrTheFolder()
{
    QFETCH(QByteArray, windows);
    QFETCH(QString, address);
    WebServer server;
    server.setBody("[NXSXEServerMessages]\nREL=3\nDLFW=" + windows + "\n");
    UpdateFixture f(server.address());
    f.check();
    // Called after a check that found release 3, so an update is ready.
    f.form.StartTheDownload();
    QCOMPARE(f.dialogs.messages,
             QStringList{
                 u"Het downloaden van een nieuwe versie zal nu starten.\rBinnen enkele ogenblikken zal het "
                 u"bestand in je standaard downloadmap terug te vinden zijn."_s});
    QCOMPARE(f.shell.opened.size(), 1);
    // Compared fully encoded, so the escaping itself is checked.
    QCOMPARE(f.shell.opened.first().toString(QUrl::FullyEncoded), server.address() + address);
}

void TestUpdateCheck::downloadDoesNothingWithoutAnUpdate()
{
    UpdateFixture f(u"http://127.0.0.1:1"_s);
    // The check fails, so no update is ready and the download must show nothing and open nothing.
    f.check();
    f.form.StartTheDownload();
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(f.shell.opened.isEmpty());
}

void TestUpdateCheck::logsTheCheck()
{
    LogRecorder log;
    WebServer server;
    server.setBody("[NXSXEServerMessages]\nREL=4\nDLFW=w.exe\nDLFM=m.dmg\n");
    UpdateFixture f(server.address());
    f.check();
    // Order: the entry marker, the release comparison, then one line for each file name with the
    // server host.
    QCOMPARE(log.messages(),
             (QStringList{u"UpdateCheck4Update"_s, u"LocalRel :2 RemoteRel: 4"_s,
                          u"DLFW found on 127.0.0.1: w.exe"_s, u"DLFM found on 127.0.0.1: m.dmg"_s}));
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
