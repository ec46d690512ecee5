// The real program as a desktop sees it: its tray item and balloons on the session bus, while it
// talks to the simulated Norvex server and the simulated maker's web server.
#include "serverlink/LinkLogLines.h"
#include "tests/support/XcbSession.h"
#include "tools/testkit/EndToEndRun.h"
#include "tools/testkit/FakeDesktop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kBalloonTitle = u"Norvex Server Messages"_s;
const QString kConnected = u"Norvex Server verbonden"_s;
const QString kDisconnected = u"Norvex Server niet verbonden"_s;

} // namespace

class TestTrayEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void trayHintAndBalloonsFollowTheLink();
    void updateCheckFindsTheNewerReleaseBeforeTheIndicatorShows();
    void busmonitorOpensFromTheTrayMenu();

private:
    // The link state that the tray shows: while a balloon is up, Qt's tooltip carries the balloon's
    // title and text, otherwise the icon's hint.
    QString trayHint() const;

    XcbSession m_session;
    std::unique_ptr<FakeDesktop> m_desktop;
    // Last, so that the program stops before the display and buses it talks to.
    EndToEndRun m_run{QStringLiteral(NX_PROGRAM_PATH), QStringLiteral(NX_SIM_PATH)};
};

void TestTrayEndToEnd::initTestCase()
{
    QVERIFY2(m_session.start(), qPrintable(m_session.error()));
    m_desktop = std::make_unique<FakeDesktop>(m_session.sessionBusAddress());
    QVERIFY(m_desktop->registered());

    QVERIFY2(m_run.startSimulator({u"--rel"_s, u"3"_s}), qPrintable(m_run.error()));
    QVERIFY2(m_run.installProgram(
                 u"[SDAction]\nGroup=5\nAddress=0\nFunction=Reset\n[Maker]\nURL=%1\n"_s.arg(m_run.webSite())),
             qPrintable(m_run.error()));

    const QProcessEnvironment environment = m_session.environmentFor(m_run.environment());
    // Only buses that this test started may be the program's: nothing may reach a real logind
    // or the user's desktop.
    QVERIFY2(m_session.ownsBusesOf(environment),
             "refusing to run the program against a bus that is not the test's own");
    QVERIFY2(m_run.startProgram(environment), qPrintable(m_run.error()));
}

QString TestTrayEndToEnd::trayHint() const
{
    const std::optional<TrayToolTip> tip = m_desktop->toolTip();
    if (!tip)
        return {};
    return tip->subTitle.isEmpty() ? tip->title : tip->subTitle;
}

void TestTrayEndToEnd::trayHintAndBalloonsFollowTheLink()
{
    QVERIFY2(m_run.waitUntil([&] { return !m_desktop->trayItem().isEmpty(); }, 15000),
             qPrintable(m_run.logText()));
    const auto balloons = [&] { return m_desktop->notifications(); };
    const auto balloonCount = [&](qsizetype count) {
        return [&, count] { return balloons().size() >= count; };
    };
    const auto hintIs = [&](const QString &text) { return [&, text] { return trayHint() == text; }; };

    // The item registers at start-up; the first attempt comes on the watchdog's sixth tick.
    QCOMPARE(trayHint(), u"Norvex Server wait for connection"_s);
    QVERIFY2(m_run.waitForLogLine(LinkLogLines::ClientConnected, 1, 15000) >= 0, qPrintable(m_run.logText()));
    QVERIFY2(m_run.loggedAt(LinkLogLines::ClientConnected) > 4000,
             qPrintable(QString::number(m_run.loggedAt(LinkLogLines::ClientConnected))));
    // Pending attempts before the first connection show no balloon.
    QVERIFY(balloons().isEmpty());
    QVERIFY2(m_run.waitUntil(hintIs(kConnected), 5000), qPrintable(trayHint()));
    QVERIFY2(m_run.waitUntil(balloonCount(1), 6000), qPrintable(m_run.logText()));
    const qint64 connectedBalloonAfter = m_run.sinceStart() - m_run.loggedAt(LinkLogLines::ClientConnected);
    QVERIFY2(connectedBalloonAfter >= 1500, qPrintable(QString::number(connectedBalloonAfter)));
    QCOMPARE(balloons().constLast(), (DesktopNotification{kBalloonTitle, kConnected}));

    const int disconnects = int(m_run.log().count(LinkLogLines::ClientDisconnected));
    QVERIFY(m_run.simulator("close"));
    QVERIFY2(m_run.waitForLogLine(LinkLogLines::ClientDisconnected, disconnects + 1, 5000) >= 0,
             qPrintable(m_run.logText()));
    QVERIFY2(m_run.waitUntil(hintIs(kDisconnected), 5000), qPrintable(trayHint()));
    QVERIFY2(m_run.waitUntil(balloonCount(2), 6000), qPrintable(m_run.logText()));
    const qint64 lostBalloonAfter =
        m_run.sinceStart() - m_run.loggedAt(LinkLogLines::ClientDisconnected, disconnects + 1);
    QVERIFY2(lostBalloonAfter >= 1500, qPrintable(QString::number(lostBalloonAfter)));
    QCOMPARE(balloons().constLast(), (DesktopNotification{kBalloonTitle, kDisconnected}));

    // The watchdog opens the link again six ticks later; the balloon follows once more.
    QVERIFY2(m_run.waitForLogLine(LinkLogLines::ClientConnected, 2, 15000) >= 0, qPrintable(m_run.logText()));
    QVERIFY2(m_run.waitUntil(hintIs(kConnected), 5000), qPrintable(trayHint()));
    QVERIFY2(m_run.waitUntil(balloonCount(3), 6000), qPrintable(m_run.logText()));
    QCOMPARE(balloons().size(), 3);
    QCOMPARE(balloons().constLast(), (DesktopNotification{kBalloonTitle, kConnected}));
}

// The indicator itself sits in the window, which a desktop cannot read without a screen reader's
// bus; it shows "Update Niet OK" when the check has found a newer release by its tick five seconds
// after the window showed (tst_Messages checks that tick). Seen from outside: the program logs what
// it found, and it found it in time.
void TestTrayEndToEnd::updateCheckFindsTheNewerReleaseBeforeTheIndicatorShows()
{
    const QString found = u"LocalRel :2 RemoteRel: 3"_s;
    QVERIFY2(m_run.waitForLogLine(found, 1, 15000) >= 0, qPrintable(m_run.logText()));
    const qint64 checkStarted = m_run.loggedAt(u"UpdateCheck4Update"_s);
    QVERIFY2(checkStarted >= 0, qPrintable(m_run.logText()));
    QVERIFY2(m_run.loggedAt(found) - checkStarted < 5000, qPrintable(m_run.logText()));
    QVERIFY(m_run.programDir().read(u"Update.txt"_s).contains("REL=3"));
}

// The Busmonitor window is built only when it is first asked for: picked from the tray icon's menu, it
// shows on the display.
void TestTrayEndToEnd::busmonitorOpensFromTheTrayMenu()
{
    QVERIFY2(m_run.waitUntil([&] { return !m_desktop->trayItem().isEmpty(); }, 15000),
             qPrintable(m_run.logText()));
    const auto monitorShown = [&] {
        QProcess search;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, m_session.displayName());
        search.setProcessEnvironment(environment);
        search.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Busmonitor$"_s});
        return search.waitForFinished(5000) && search.exitCode() == 0 &&
               !search.readAllStandardOutput().isEmpty();
    };
    QVERIFY(!monitorShown());
    QVERIFY(m_desktop->clickMenuEntry(u"Busmonitor"_s));
    QVERIFY2(m_run.waitUntil(monitorShown, 10000), qPrintable(m_run.logText()));
}

QTEST_MAIN(TestTrayEndToEnd)
#include "tst_TrayEndToEnd.moc"
