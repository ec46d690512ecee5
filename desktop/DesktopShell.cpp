/*
 * Opens addresses through QDesktopServices and turns its false result into a ShellError naming the
 * address.
 */
#include "desktop/DesktopShell.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

void DesktopShell::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        throw ShellError(u"the desktop could not open "_s + url.toString());
}
