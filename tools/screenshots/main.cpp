// Draws the main window in the states the README shows: connected with the event list open and no
// newer release, then disconnected after a newer release was found; and the Busmonitor window while
// the simulated server plays the bus of its generated project. The windows run for real against the
// simulated server on loopback; only the clock is driven from here.
#include "desktop/DesktopShell.h"
#include "desktop/MessageBoxDialogs.h"
#include "desktop/StyleManager.h"
#include "desktop/UiFont.h"
#include "platform/core/Timer.h"
#include "platform/os/Power.h"
#include "project/vocabulary/Vocabulary.h"
#include "tools/norvex-sim/BusPlayer.h"
#include "tools/norvex-sim/ReleaseServer.h"
#include "tools/norvex-sim/TelegramServer.h"
#include "tools/testkit/FakeTrayHost.h"
#include "tray/BusMonitorWindow.h"
#include "tray/TMessages.h"
#include "updateform/TUpdateCheckVCL.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Pictures need no power-off; any request is refused.
class NoPower : public Power
{
public:
    bool SetProcessPrivilege(const QString &, bool) override { throw PowerError(u"not while drawing"_s); }
    void PowerOff() override {}
};

// Lets the event loop run until done() holds, or fails after five seconds.
template <typename Done> bool waitUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool save(QWidget &window, const QString &dir, const QString &name)
{
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(name);
    const bool saved = window.grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(UiFont::tahoma(11));
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;

    MessageBoxDialogs dialogs;
    DesktopShell shell;
    NoPower power;
    StyleManager::TrySetStyle(u"Auric"_s, dialogs);

    TelegramServer telegrams;
    ReleaseServer web;
    if (!telegrams.listen(0) || !web.listen(0)) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    web.setRelease(u"2"_s, u"NXSetup.exe"_s, QString());

    QTemporaryDir programDir;
    const MakerSite site(web.address());
    // The pictures show the window as it is with a notification area.
    FakeTrayHost tray(true);
    TMessages window({programDir.path(), dialogs, shell, tray, site, power});
    TUpdateCheckVCL updates(site, programDir.path(), dialogs, shell);
    window.attachForms(&updates, nullptr);
    for (Timer *timer :
         {window.TCPTimer, window.TimerReconnect, window.HideTimer, window.BalloonTimer, window.tiUpdate})
        QObject::disconnect(timer, &Timer::timeout, &window, nullptr);

    window.edCode->setText(u"6583"_s);
    window.edHost->setText(u"127.0.0.1"_s);
    window.edPort->setText(QString::number(telegrams.port()));
    window.edCode->setText(u"edCode"_s);
    window.showAtStartup();
    window.HideTimerTimer();
    window.TrayIcon1MouseDown(Qt::LeftButton);
    window.Onlinedata1Click();

    // The watchdog's sixth tick connects; the update check has answered by the indicator's tick.
    for (int tick = 0; tick < 6; ++tick)
        window.TimerReconnectTimer();
    if (!waitUntil([&] { return telegrams.clientCount() == 1 && !updates.isChecking(); }))
        return 1;
    window.tiUpdateTimer();
    if (!save(window, outDir, u"main-connected.png"_s))
        return 1;

    // The bus monitor over the generated project that the simulated server plays, with a burst.
    const QString localDir = QDir(programDir.path()).filePath(u"LocalDir"_s);
    BusPlayer::writeMembersFile(localDir + u"/Demo/Members.xml"_s);
    BusMonitorWindow monitor(window, Vocabulary::defaultFunctionTexts(), localDir, dialogs);
    monitor.showMonitor();
    BusPlayer bus(telegrams);
    bus.start(25, 12, 700);
    if (!waitUntil([&] { return monitor.model().received() >= 60; }))
        return 1;
    bus.stop();
    if (!waitUntil([&] { return monitor.model().received() == bus.sent(); }))
        return 1;
    monitor.model().flush();
    if (!save(monitor, outDir, u"busmonitor.png"_s))
        return 1;
    monitor.close();

    // A newer release appears and the server closes the link; the window is shown anew.
    web.setRelease(u"3"_s, u"NXSetup.exe"_s, QString());
    telegrams.closeClients();
    if (!waitUntil([&] {
            window.TCPTimerTimer();
            return !window.ConnectionStatus;
        }))
        return 1;
    window.btnCloseClick();
    window.TrayIcon1MouseDown(Qt::LeftButton);
    if (!waitUntil([&] { return !updates.isChecking(); }))
        return 1;
    window.tiUpdateTimer();
    return save(window, outDir, u"main-disconnected.png"_s) ? 0 : 1;
}
