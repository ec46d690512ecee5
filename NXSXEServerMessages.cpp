// Start-up: style, the four forms in their order, then the message loop.
#include "platform/AppPaths.h"
#include "platform/DesktopShell.h"
#include "platform/LogindPower.h"
#include "platform/MessageBoxDialogs.h"
#include "platform/Pictures.h"
#include "platform/StyleManager.h"
#include "platform/TrayIcon.h"
#include "platform/UiFont.h"
#include "project/DataMod.h"
#include "tray/uAbout.h"
#include "tray/uMessages.h"
#include "update/MakerSite.h"
#include "update/uUpdateCheckVCL.h"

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
