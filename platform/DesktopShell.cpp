/*
 * Opens an address through the desktop and throws ShellError when it is refused.
 */
#include "platform/DesktopShell.h"

#include <QDesktopServices>

void DesktopShell::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        throw ShellError("the desktop could not open " + url.toString().toStdString());
}
