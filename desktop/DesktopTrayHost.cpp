#include "desktop/DesktopTrayHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kWatcherService = u"org.kde.StatusNotifierWatcher"_s;
// Often enough that an icon shows soon after a panel starts; rare enough to cost nothing.
constexpr int kXembedPollMs = 2000;

} // namespace

DesktopTrayHost::DesktopTrayHost(QObject *parent)
    : TrayHost(parent),
      m_watcher(kWatcherService, QDBusConnection::sessionBus(),
                QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &DesktopTrayHost::update);
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &DesktopTrayHost::update);
    m_xembedPoll.setInterval(kXembedPollMs);
    connect(&m_xembedPoll, &QTimer::timeout, this, &DesktopTrayHost::update);
    m_available = watcherRegistered() || xembedTrayPresent();
    if (!m_available && onX11())
        m_xembedPoll.start();
}

void DesktopTrayHost::update()
{
    const bool available = watcherRegistered() || xembedTrayPresent();
    if (available || !onX11())
        m_xembedPoll.stop();
    else
        m_xembedPoll.start();
    if (available == m_available)
        return;
    m_available = available;
    emit availableChanged(available);
}

// Other platforms (the offscreen one among them) may offer the X11 interface without an X server.
bool DesktopTrayHost::onX11()
{
    if (!qGuiApp || QGuiApplication::platformName() != u"xcb"_s)
        return false;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection();
}

bool DesktopTrayHost::watcherRegistered()
{
    const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(kWatcherService).value();
}

// An XEmbed tray owns the selection _NET_SYSTEM_TRAY_S<screen> of the X server; the program
// shows its windows on the default screen, 0.
bool DesktopTrayHost::xembedTrayPresent()
{
    if (!onX11())
        return false;
    xcb_connection_t *connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    static constexpr char kSelection[] = "_NET_SYSTEM_TRAY_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kSelection - 1, kSelection),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
