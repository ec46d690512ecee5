// The program started before the desktop's notification area, as at login: it waits minimised
// on the taskbar, and its icon shows in the tray as soon as a StatusNotifierWatcher appears.
#include "tests/support/XcbSession.h"
#include "tools/testkit/EndToEndRun.h"
#include "tools/testkit/FakeDesktop.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTrayLaterEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void iconShowsWhenTheNotificationAreaAppearsLater();
    void everyLogLineCarriesItsTime();

private:
    XcbSession m_session;
    std::unique_ptr<FakeDesktop> m_desktop;
    // Last, so that the program stops before the display and buses it talks to.
    EndToEndRun m_run{QStringLiteral(NX_PROGRAM_PATH), QStringLiteral(NX_SIM_PATH)};
};

void TestTrayLaterEndToEnd::initTestCase()
{
    QVERIFY2(m_session.start(), qPrintable(m_session.error()));

    QVERIFY2(m_run.startSimulator(), qPrintable(m_run.error()));
    QVERIFY2(m_run.installProgram(u"[Maker]\nURL=%1\n"_s.arg(m_run.webSite())), qPrintable(m_run.error()));

    const QProcessEnvironment environment = m_session.environmentFor(m_run.environment());
    QVERIFY2(m_session.ownsBusesOf(environment),
             "refusing to run the program against a bus that is not the test's own");
    QVERIFY2(m_run.startProgram(environment), qPrintable(m_run.error()));
}

void TestTrayLaterEndToEnd::iconShowsWhenTheNotificationAreaAppearsLater()
{
    // Five seconds in, the auto-hide finds no notification area and falls back to the taskbar.
    QVERIFY2(
        m_run.waitForLogLine(
            u"No notification area on this desktop: the window is minimised to the taskbar"_s, 1, 15000) >= 0,
        qPrintable(m_run.logText()));

    m_desktop = std::make_unique<FakeDesktop>(m_session.sessionBusAddress());
    QVERIFY(m_desktop->registered());
    QVERIFY2(m_run.waitUntil([&] { return !m_desktop->trayItem().isEmpty(); }, 15000),
             qPrintable(m_run.logText()));
    QVERIFY2(m_run.waitForLogLine(u"Notification area found: the program waits in the tray"_s, 1, 5000) >= 0,
             qPrintable(m_run.logText()));
    const std::optional<TrayToolTip> tip = m_desktop->toolTip();
    QVERIFY(tip.has_value());
    QVERIFY2(tip->title.contains(u"Norvex Server"_s) || tip->subTitle.contains(u"Norvex Server"_s),
             qPrintable(tip->title + u" / "_s + tip->subTitle));
}

void TestTrayLaterEndToEnd::everyLogLineCarriesItsTime()
{
    const QRegularExpression stamped(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} norvex: "_s);
    const QStringList lines = m_run.rawLog().filter(u"norvex: "_s);
    QVERIFY(lines.size() >= 2);
    for (const QString &line : lines)
        QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
}

QTEST_MAIN(TestTrayLaterEndToEnd)
#include "tst_TrayLaterEndToEnd.moc"
