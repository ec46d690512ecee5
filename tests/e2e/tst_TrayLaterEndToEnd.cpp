// The program started before the desktop's notification area, as at login: it waits minimised
// on the taskbar, and its icon shows in the tray as soon as a StatusNotifierWatcher appears.
#include "tests/support/FakeLogind.h"
#include "tools/testkit/EndToEndRun.h"
#include "tools/testkit/FakeDesktop.h"
#include "tools/testkit/PrivateBus.h"
#include "tools/testkit/VirtualDisplay.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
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
    std::unique_ptr<PrivateBus> m_systemBus;
    std::unique_ptr<PrivateBus> m_sessionBus;
    std::unique_ptr<FakeLogind> m_logind;
    std::unique_ptr<FakeDesktop> m_desktop;
    std::unique_ptr<VirtualDisplay> m_display;
    QTemporaryDir m_runtimeDir;
    // Last, so that the program stops before the display and buses it talks to.
    EndToEndRun m_run{QStringLiteral(NX_PROGRAM_PATH), QStringLiteral(NX_SIM_PATH)};
};

void TestTrayLaterEndToEnd::initTestCase()
{
    m_systemBus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_systemBus->address().isEmpty(), qPrintable(m_systemBus->error()));
    m_logind = std::make_unique<FakeLogind>(m_systemBus->address());
    QVERIFY(m_logind->registered());
    m_sessionBus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_sessionBus->address().isEmpty(), qPrintable(m_sessionBus->error()));
    m_display = std::make_unique<VirtualDisplay>();
    QVERIFY2(!m_display->name().isEmpty(), qPrintable(m_display->error()));

    QVERIFY2(m_run.startSimulator(), qPrintable(m_run.error()));
    QVERIFY2(m_run.installProgram(u"[Maker]\nURL=%1\n"_s.arg(m_run.webSite())), qPrintable(m_run.error()));

    QProcessEnvironment environment = m_run.environment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, m_display->name());
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"XDG_CURRENT_DESKTOP"_s);
    // libxkbcommon copies X atom names with strndup from buffers without a terminating zero, as
    // strndup allows; AddressSanitizer's strict string checks would read on to a zero and report it.
    const QString sanitizer = environment.value(u"ASAN_OPTIONS"_s);
    environment.insert(u"ASAN_OPTIONS"_s,
                       sanitizer + (sanitizer.isEmpty() ? u""_s : u":"_s) + u"intercept_strndup=0"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtimeDir.path());
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_systemBus->address());
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_sessionBus->address());
    QVERIFY2(m_systemBus->isOwnAddress(environment.value(u"DBUS_SYSTEM_BUS_ADDRESS"_s)) &&
                 m_sessionBus->isOwnAddress(environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s)),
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

    m_desktop = std::make_unique<FakeDesktop>(m_sessionBus->address());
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
