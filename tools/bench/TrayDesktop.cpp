/*
 * Starts a private session bus, then a fake notification area on it, then a virtual display, in
 * that order. It stops at the first step that fails and records why in m_error. The environment
 * builders then derive a child's environment from the run's own.
 */
#include "TrayDesktop.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// No desktop's settings and no system bus: a socket path in the program's runtime folder where
// nothing listens.
QProcessEnvironment isolated(QProcessEnvironment environment)
{
    const QString nowhere =
        QDir(environment.value(u"XDG_RUNTIME_DIR"_s, QDir::tempPath())).filePath(u"no-bus"_s);
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, u"unix:path="_s + nowhere);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"XDG_CURRENT_DESKTOP"_s);
    return environment;
}

} // namespace

TrayDesktop::TrayDesktop()
{
    m_sessionBus = std::make_unique<PrivateBus>();
    // An empty address means the bus did not start; the later steps need it, so they are skipped.
    if (m_sessionBus->address().isEmpty()) {
        m_error = m_sessionBus->error();
        return;
    }
    m_desktop = std::make_unique<FakeDesktop>(m_sessionBus->address());
    if (!m_desktop->registered()) {
        m_error = u"the fake notification area did not register on the session bus"_s;
        return;
    }
    m_display = std::make_unique<VirtualDisplay>();
    if (m_display->name().isEmpty())
        m_error = m_display->error();
}

QProcessEnvironment TrayDesktop::environmentFor(QProcessEnvironment environment) const
{
    environment = isolated(std::move(environment));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // This uses both the display and the bus, so call it only when ready() is true.
    environment.insert(u"DISPLAY"_s, m_display->name());
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_sessionBus->address());
    return environment;
}

QProcessEnvironment TrayDesktop::withoutDesktop(QProcessEnvironment environment)
{
    // The function is static and needs no started desktop; with DISPLAY removed, the offscreen
    // platform is the only one left.
    environment = isolated(std::move(environment));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.remove(u"DISPLAY"_s);
    return environment;
}
