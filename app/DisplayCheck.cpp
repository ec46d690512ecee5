#include "app/DisplayCheck.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace {

QtMessageHandler previousHandler = nullptr;

QByteArray variable(const char *name)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QByteArrayLiteral("(not set)") : value;
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    // Only a failed start of the windowing system ends the program this early.
    std::fprintf(stderr,
                 "NXSXEServerMessages needs a graphical session (X11 or Wayland), and none could be opened "
                 "(DISPLAY=%s, WAYLAND_DISPLAY=%s, QT_QPA_PLATFORM=%s).\n",
                 variable("DISPLAY").constData(), variable("WAYLAND_DISPLAY").constData(),
                 variable("QT_QPA_PLATFORM").constData());
    std::fflush(stderr);
    // Nothing was started that an orderly exit would have to end.
    _exit(1);
}

} // namespace

DisplayCheck::DisplayCheck()
{
    previousHandler = qInstallMessageHandler(handle);
}

DisplayCheck::~DisplayCheck()
{
    qInstallMessageHandler(previousHandler);
}
