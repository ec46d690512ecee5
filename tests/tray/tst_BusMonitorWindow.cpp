// The Busmonitor window on a main window linked to the simulated server, which plays the bus of
// its generated project: rows, names, filter, pause, clear, copy, save and read back, and the
// project choice behind the access code.
#include "monitor/MonitorProject.h"
#include "platform/core/IniFile.h"
#include "platform/core/Timer.h"
#include "project/vocabulary/Vocabulary.h"
#include "tables/ClientTable.h"
#include "tests/support/FakePower.h"
#include "tools/norvex-sim/BusPlayer.h"
#include "tools/norvex-sim/TelegramServer.h"
#include "tools/testkit/FakeDialogs.h"
#include "tools/testkit/FakeShell.h"
#include "tools/testkit/FakeTrayHost.h"
#include "tools/testkit/TempProgramDir.h"
#include "tray/BusMonitorWindow.h"
#include "tray/TMessages.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Telegrams travel over a real local TCP connection, so waits allow a generous timeout.
constexpr int kTimeoutMs = 20000;

// Falls back to the same text the model shows for addresses not in the members list, which lets
// the names test count unknown members.
QString expectedName(int group, int address)
{
    for (const BusPlayer::Member &member : BusPlayer::members()) {
        if (member.group == group && member.address == address)
            return member.name;
    }
    return u"Undefined Member"_s;
}

} // namespace

class TestBusMonitorWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openedFromTheMenuAndThePanel();
    void everyTelegramIsNumberedAndNamed();
    void filterPauseAndClear();
    void savedRowsReadBack();
    void unwritableFileIsShown();
    void copiesTheRowsAsText();
    void closedWindowTakesNoTelegrams();
    void projectIsPickedOnlyAfterTheCode();

private:
    void play(int atLeast);
    monitor::BusMonitorModel &model() { return m_monitor->model(); }

    // cleanup() releases these in a fixed order: the player, built on the server, goes before it,
    // and the monitor, built on the window, goes before the window.
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<TelegramServer> m_server;
    std::unique_ptr<BusPlayer> m_player;
    FakeDialogs m_dialogs;
    FakeShell m_shell;
    FakePower m_power;
    FakeTrayHost m_tray;
    std::unique_ptr<TMessages> m_window;
    std::unique_ptr<BusMonitorWindow> m_monitor;
};

void TestBusMonitorWindow::init()
{
    // QTest reuses one test object for every slot, so recorded dialogs from an earlier test are
    // cleared here.
    m_dialogs = FakeDialogs();
    m_dir = std::make_unique<TempProgramDir>();
    m_server = std::make_unique<TelegramServer>();
    // Port 0 lets the system choose a free port, which is then written into the settings.
    QVERIFY(m_server->listen(0));
    m_player = std::make_unique<BusPlayer>(*m_server);
    // A single project folder under LocalDir, holding the simulated members.
    BusPlayer::writeMembersFile(m_dir->path() + u"/LocalDir/Demo/Members.xml"_s);
    m_dir->write(u"NXMessages.ini"_s,
                 u"[Server]\nHost=127.0.0.1\nPort=%1\n[SDAction]\nGroup=15\nAddress=250\nFunction=Reset\n"_s
                     .arg(m_server->port())
                     .toUtf8());
    m_window = std::make_unique<TMessages>(MessagesServices{m_dir->path(), m_dialogs, m_shell, m_tray,
                                                            MakerSite(u"http://127.0.0.1:1"_s), m_power});
    // The window's slots are cut from these timers so that only the test drives the connection.
    for (Timer *timer : {m_window->TCPTimer, m_window->TimerReconnect, m_window->HideTimer,
                         m_window->BalloonTimer, m_window->tiUpdate})
        disconnect(timer, &Timer::timeout, m_window.get(), nullptr);
    m_monitor = std::make_unique<BusMonitorWindow>(*m_window, Vocabulary::defaultFunctionTexts(),
                                                   m_dir->path() + u"/LocalDir"_s, m_dialogs);
    m_window->btnConnectClick();
    QVERIFY(m_window->ConnectionStatus);
    // Waits until the server has accepted the window's connection before the monitor is shown.
    QTRY_COMPARE(m_server->clientCount(), 1);
    m_monitor->showMonitor();
}

void TestBusMonitorWindow::cleanup()
{
    m_player.reset();
    m_monitor.reset();
    m_window.reset();
    m_server.reset();
    m_dir.reset();
}

// Plays the bus with bursts until at least that many telegrams went out, then waits until the
// window has numbered every one of them.
void TestBusMonitorWindow::play(int atLeast)
{
    // Counts from the current total so that the wait covers only this burst.
    const qint64 before = m_player->sent();
    m_player->start(400, 150, 100);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->sent() - before >= atLeast, kTimeoutMs);
    m_player->stop();
    // Waits until the model has received everything sent since the player started, not just this
    // burst, then flushes the model before callers inspect rowCount and shown.
    QTRY_COMPARE_WITH_TIMEOUT(qint64(model().received()), m_player->sent(), kTimeoutMs);
    model().flush();
}

void TestBusMonitorWindow::openedFromTheMenuAndThePanel()
{
    m_monitor->close();
    QVERIFY(!m_monitor->isVisible());
    QSignalSpy requested(m_window.get(), &TMessages::busMonitorRequested);
    m_window->Busmonitor1->trigger();
    m_window->btnBusMonitor->click();
    // The menu action and the panel button each emit the request once.
    QCOMPARE(requested.size(), 2);
    QCOMPARE(m_monitor->windowTitle(), u"Busmonitor"_s);
}

void TestBusMonitorWindow::everyTelegramIsNumberedAndNamed()
{
    play(600);
    QCOMPARE(model().rowCount(), model().received());
    QVERIFY(m_monitor->lblStatus->text().startsWith(u"%1 telegrammen ontvangen"_s.arg(model().received())));
    QVERIFY(m_monitor->lblStatus->text().contains(u"40 leden"_s));
    int unknown = 0;
    for (int row = 0; row < model().rowCount(); ++row) {
        const auto cell = [&](int column) { return model().data(model().index(row, column)).toString(); };
        // Numbers count down from the newest row: with 600 received, row 0 has Nr 600 and row 599
        // has Nr 1.
        QCOMPARE(cell(monitor::BusMonitorModel::NrColumn).toInt(), model().received() - row);
        const QString name = cell(monitor::BusMonitorModel::NameColumn);
        QCOMPARE(name, expectedName(cell(monitor::BusMonitorModel::GroupColumn).toInt(),
                                    cell(monitor::BusMonitorModel::AddressColumn).toInt()));
        unknown += name == u"Undefined Member"_s;
        QVERIFY(QStringList({u"Set"_s, u"Reset"_s, u"Toggle"_s})
                    .contains(cell(monitor::BusMonitorModel::FunctionColumn)));
    }
    // The player also addresses members outside the list, so some rows must show the fallback
    // name.
    QVERIFY(unknown > 0);
    // The link is as it was: the watchdog counted the telegrams as signs of life.
    QCOMPARE(m_window->ReconnectVar, 0);
    QVERIFY(!m_window->AutoClose);
}

void TestBusMonitorWindow::filterPauseAndClear()
{
    play(200);
    QTest::keyClicks(m_monitor->edFilter, u"keuken"_s);
    // The filter must narrow the rows, showing some but not all.
    QVERIFY(model().rowCount() > 0 && model().rowCount() < model().received());
    for (const monitor::MonitorRow &row : model().shown())
        QVERIFY(row.shownName().contains(u"keuken"_s));
    m_monitor->edFilter->clear();
    QCOMPARE(model().rowCount(), model().received());

    m_monitor->btnPause->click();
    const int shown = model().rowCount();
    play(200);
    // While paused, telegrams are still counted as received but no rows are added; resuming shows
    // them all.
    QCOMPARE(model().rowCount(), shown);
    QVERIFY(m_monitor->lblStatus->text().contains(u"gepauzeerd"_s));
    m_monitor->btnPause->click();
    QCOMPARE(model().rowCount(), model().received());

    const int received = model().received();
    m_monitor->btnClear->click();
    QCOMPARE(model().rowCount(), 0);
    play(50);
    // Clearing drops rows but keeps the numbering, so the oldest new row continues at the old
    // count plus one.
    QCOMPARE(model().shown().back().nr, received + 1);
}

void TestBusMonitorWindow::savedRowsReadBack()
{
    play(300);
    const QString path = m_dir->path() + u"/BusMonitor.xml"_s;
    QVERIFY(m_monitor->saveTo(path));
    ClientTable table(u"read"_s);
    table.LoadFromFile(path);
    QCOMPARE(table.RecordCount(), model().rowCount());
    // The saved file starts with the oldest row, which is the last entry of shown, newest first.
    table.First();
    const monitor::MonitorRow &oldest = model().shown().back();
    QCOMPARE(table.FieldByName(u"Nr"_s)->AsInteger(), oldest.nr);
    QCOMPARE(table.FieldByName(u"Agr"_s)->AsInteger(), oldest.telegram.group());
    QCOMPARE(table.FieldByName(u"Aad"_s)->AsInteger(), int(oldest.telegram.address));
    QCOMPARE(table.FieldByName(u"AName"_s)->AsString(), oldest.shownName());
    QCOMPARE(table.FieldByName(u"Time"_s)->AsString(), oldest.timeText());
}

void TestBusMonitorWindow::unwritableFileIsShown()
{
    play(10);
    QVERIFY(!m_monitor->saveTo(m_dir->path() + u"/missing/folder/BusMonitor.xml"_s));
    QCOMPARE(m_dialogs.errors.size(), 1);
}

void TestBusMonitorWindow::copiesTheRowsAsText()
{
    play(100);
    m_monitor->btnCopy->click();
    // The clipboard holds one line per shown row, starting with the newest.
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), model().rowCount());
    QCOMPARE(lines.first(), model().shown().front().textLine(model().functionTexts()));
}

void TestBusMonitorWindow::closedWindowTakesNoTelegrams()
{
    play(50);
    const int received = model().received();
    m_monitor->close();
    QSignalSpy handled(m_window.get(), &TMessages::telegramHandled);
    const qint64 before = m_player->sent();
    m_player->start(400);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->sent() - before >= 100, kTimeoutMs);
    m_player->stop();
    // Handled all the same: the main window saw them.
    QTRY_COMPARE_WITH_TIMEOUT(qint64(handled.size()), m_player->sent() - before, kTimeoutMs);
    QCOMPARE(model().received(), received);
}

void TestBusMonitorWindow::projectIsPickedOnlyAfterTheCode()
{
    // A second project folder means that no project can be chosen without asking.
    BusPlayer::writeMembersFile(m_dir->path() + u"/LocalDir/Other/Members.xml"_s);
    m_monitor->showMonitor();
    const QString settings = m_window->settingsPath();
    // Two projects and none in the settings: no names until one is picked.
    QVERIFY(!m_monitor->cbbProject->isEnabled());
    QCOMPARE(m_monitor->cbbProject->currentIndex(), -1);
    QVERIFY(m_monitor->lblStatus->text().contains(u"Geen namen"_s));

    // Entering the access code in the main window unlocks the project choice.
    m_window->edCode->setText(u"6583"_s);
    QVERIFY(m_monitor->cbbProject->isEnabled());
    const int other = m_monitor->cbbProject->findText(u"Other"_s);
    QVERIFY(other >= 0);
    m_monitor->cbbProject->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, which Qt emits only for user interaction, so the
    // test emits it by hand.
    emit m_monitor->cbbProject->activated(other);
    // The chosen project is stored in the main window's settings file under the MonitorProject
    // section and key.
    QCOMPARE(IniFile(settings).readString(monitor::MonitorProject::kSection, monitor::MonitorProject::kKey,
                                          QString()),
             u"Other"_s);
    QVERIFY(m_monitor->names().projectDir().endsWith(u"/LocalDir/Other"_s));
    QCOMPARE(m_monitor->names().count(), BusPlayer::members().size());
}

QTEST_MAIN(TestBusMonitorWindow)
#include "tst_BusMonitorWindow.moc"
