#include "desktop/ApplicationIdentity.h"

#include "desktop/Pictures.h"
#include "platform/core/ProgramVersion.h"

#include <QApplication>

using namespace Qt::StringLiterals;

void ApplicationIdentity::apply()
{
    QApplication::setApplicationName(u"NXSXEServerMessages"_s);
    QApplication::setApplicationVersion(programVersion());
    // The launcher nxmessages.desktop names the program and its icon to the desktop.
    QApplication::setDesktopFileName(u"nxmessages"_s);
    QApplication::setWindowIcon(Pictures::programIcon());
}
