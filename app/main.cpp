// Start-up: the command line, the style, the four forms in their order, then the message loop.
#include "app/DisplayCheck.h"
#include "app/ProgramOptions.h"
#include "desktop/ApplicationIdentity.h"
#include "desktop/DesktopShell.h"
#include "desktop/DesktopTrayHost.h"
#include "desktop/MessageBoxDialogs.h"
#include "desktop/QtDutch.h"
#include "desktop/StyleManager.h"
#include "desktop/UiFont.h"
#include "platform/core/AppLocations.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Logger.h"
#include "platform/net/QtNetworkReachability.h"
#include "platform/os/LogindPower.h"
#include "platform/os/LogindSleep.h"
#include "platform/os/SingleInstance.h"
#include "project/TDataModuleNXS.h"
#include "tray/BusMonitorWindow.h"
#include "tray/TAbout.h"
#include "tray/TMessages.h"
#include "update/MakerSite.h"
#include "updateform/TUpdateCheckVCL.h"

#include <QApplication>
#include <QDBusConnection>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Beside the executable for a portable copy, the user's XDG folders for an installed one; a
// settings file that only the system folders hold becomes the user's own first.
AppLocations prepareLocations()
{
    const AppLocations locations =
        AppLocations::forProgram(AppPaths::executableDir(), QStringLiteral(NX_INSTALL_BINDIR));
    QString problem;
    if (!locations.createFolders(&problem))
        Logger::Send(u"Cannot create %1: settings and downloads cannot be saved there"_s.arg(problem));
    for (const QString &name : {u"NXMessages.ini"_s, u"nxs.ini"_s, u"Functions.ini"_s, u"Flanks.ini"_s}) {
        if (!locations.adoptSystemCopy(name, &problem))
            Logger::Send(problem);
    }
    Logger::Send(u"Settings in %1"_s.arg(locations.writableConfigFile(u"NXMessages.ini"_s)));
    return locations;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before anything starts: no window, no link to the server, no power-off.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<int> exitCode = ProgramOptions::handle(arguments))
        return *exitCode;

    // Each line with its time; under systemd or a desktop session standard error reaches the journal.
    qSetMessagePattern(u"%{time yyyy-MM-dd hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}"_s);

    std::optional<DisplayCheck> displayCheck(std::in_place);
    QApplication app(argc, argv);
    displayCheck.reset();
    ApplicationIdentity::apply();

    // One instance per user and display: a second start shows the first one's window and ends.
    SingleInstance instance(SingleInstance::runtimeFolder(), SingleInstance::keyForDisplay());
    try {
        if (!instance.claim()) {
            Logger::Send(u"Already running on this display: its window was brought to the front"_s);
            return 0;
        }
    } catch (const SingleInstanceError &error) {
        Logger::Send(error.message());
        return 1;
    }

    // Most of the windows were drawn in Tahoma 11 px; widgets under a style sheet take the
    // application's font rather than their window's.
    QApplication::setFont(UiFont::tahoma(11));
    // The program lives on in the tray with no window open; only the main window ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QtDutch::install();

    MessageBoxDialogs dialogs;
    DesktopShell shell;
    LogindPower power(QDBusConnection::systemBus());
    StyleManager::TrySetStyle(u"Auric"_s, dialogs);

    const AppLocations locations = prepareLocations();
    const MakerSite site = MakerSite::fromSettings(locations.configDir());

    DesktopTrayHost trayHost;
    TMessages Messages({locations.configDir(), dialogs, shell, trayHost, site, power});
    TUpdateCheckVCL UpdateCheckVCL(site, locations.cacheDir(), dialogs, shell);
    TDataModuleNXS dataModule(locations);
    DataModuleNXS = &dataModule;
    // Shown only on request: built then, not at start.
    std::unique_ptr<TAbout> About;
    // The bus monitor names the members of a project in LocalDir, where nxproject pull puts them.
    std::unique_ptr<BusMonitorWindow> busMonitor;
    QObject::connect(&Messages, &TMessages::busMonitorRequested, &Messages, [&] {
        if (!busMonitor)
            busMonitor = std::make_unique<BusMonitorWindow>(Messages, dataModule.FunctionList,
                                                            locations.localDir(), dialogs);
        busMonitor->showMonitor();
    });
    Messages.attachForms(&UpdateCheckVCL, [&] {
        if (!About)
            About = std::make_unique<TAbout>(site, shell, dialogs, &Messages);
        About->exec();
    });
    QObject::connect(&Messages, &TMessages::closed, &app, &QCoreApplication::quit);
    QObject::connect(&instance, &SingleInstance::activationRequested, &Messages,
                     [&Messages] { Messages.TrayIcon1MouseDown(Qt::LeftButton); });

    Messages.showAtStartup();
    // Watched from here on: the first connection attempt comes seconds later, and asking the system
    // bus and loading the network plugin need not hold up the window.
    LogindSleep sleep(QDBusConnection::systemBus());
    QObject::connect(&sleep, &LogindSleep::resumed, &Messages, &TMessages::resumedFromSleep);
    QtNetworkReachability network;
    QObject::connect(&network, &NetworkReachability::becameAvailable, &Messages,
                     &TMessages::networkBecameAvailable);
    const int result = QApplication::exec();
    DataModuleNXS = nullptr;
    return result;
}
