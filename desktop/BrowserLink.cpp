/*
 * Asks the shell to open an address; when it throws a ShellError, the shell's reason goes to the
 * log and the user sees the text failureText builds.
 */
#include "desktop/BrowserLink.h"

#include "desktop/Dialogs.h"
#include "platform/core/Logger.h"
#include "platform/os/Shell.h"

using namespace Qt::StringLiterals;

void BrowserLink::open(Shell &shell, Dialogs &dialogs, QWidget *parent, const QUrl &url)
{
    try {
        shell.openUrl(url);
    } catch (const ShellError &error) {
        Logger::Send(u"Could not open %1: %2"_s.arg(url.toString(), error.message()));
        dialogs.showMessage(parent, failureText(url));
    }
}

QString BrowserLink::failureText(const QUrl &url)
{
    // The carriage return breaks the line, which MessageBoxDialogs turns into a line feed before
    // showing it.
    return u"Er kon geen webbrowser gestart worden om %1 te openen.\r"
           u"Open het adres zelf in een browser."_s.arg(url.toString());
}
