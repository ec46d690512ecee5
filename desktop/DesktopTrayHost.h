#pragma once

#include "desktop/TrayHost.h"

#include <QDBusServiceWatcher>
#include <QTimer>

// The notification areas a Linux desktop offers: a StatusNotifierWatcher on the session bus
// (KDE, GNOME's AppIndicator extension, Xfce, LXQt) or an XEmbed tray on the X server (older
// panels). The watcher is followed through the bus; an XEmbed tray is looked for every few
// seconds, and only on X11 while there is no notification area at all.
class DesktopTrayHost : public TrayHost
{
    Q_OBJECT
public:
    explicit DesktopTrayHost(QObject *parent = nullptr);

    bool available() const override { return m_available; }

private:
    void update();
    static bool onX11();
    static bool watcherRegistered();
    static bool xembedTrayPresent();

    QDBusServiceWatcher m_watcher;
    QTimer m_xembedPoll;
    bool m_available = false;
};
