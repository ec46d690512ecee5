// Start-up: style, the four forms in their order, then the message loop.
#include "desktop/DesktopShell.h"
#include "desktop/MessageBoxDialogs.h"
#include "desktop/Pictures.h"
#include "desktop/StyleManager.h"
#include "desktop/TrayIcon.h"
#include "desktop/UiFont.h"
#include "platform/core/AppPaths.h"
#include "platform/os/LogindPower.h"
#include "project/TDataModuleNXS.h"
#include "tray/TAbout.h"
#include "tray/TMessages.h"
#include "update/MakerSite.h"
#include "update/TUpdateCheckVCL.h"

#include <QApplication>
#include <QDBusConnection>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"NXSXEServerMessages"_s);
    QApplication::setApplicationVersion(u"3.0.2"_s);
    QApplication::setWindowIcon(Pictures::programIcon());
    // Most of the windows were drawn in Tahoma 11 px; widgets under a style sheet take the
    // application's font rather than their window's.
    QApplication::setFont(UiFont::tahoma(11));
    // The program lives on in the tray with no window open; only the main window ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageBoxDialogs dialogs;
    DesktopShell shell;
    LogindPower power(QDBusConnection::systemBus());
    StyleManager::TrySetStyle(u"Auric"_s, dialogs);

    const QString programDir = AppPaths::executableDir();
    const MakerSite site = MakerSite::fromSettings(programDir);

    TMessages Messages({programDir, dialogs, shell, TrayIcon::desktopHasTray(), site, power});
    TUpdateCheckVCL UpdateCheckVCL(site, programDir, dialogs, shell);
    TDataModuleNXS dataModule(programDir);
    DataModuleNXS = &dataModule;
    TAbout About(site, shell, dialogs, &Messages);
    Messages.attachForms(&UpdateCheckVCL, &About);
    QObject::connect(&Messages, &TMessages::closed, &app, &QCoreApplication::quit);

    Messages.showAtStartup();
    const int result = QApplication::exec();
    DataModuleNXS = nullptr;
    return result;
}
