#pragma once

#include "platform/net/NetworkReachability.h"

// The system's reachability as Qt's network information reports it (on Debian through
// NetworkManager, or GLib's network monitor). Where no backend can be loaded the program logs so
// and the link simply waits for the watchdog, as before.
class QtNetworkReachability : public NetworkReachability
{
    Q_OBJECT
public:
    explicit QtNetworkReachability(QObject *parent = nullptr);

    bool hasBackend() const { return m_backend; }

public slots:
    // What the backend reports; tests call it with the states they need.
    void reachabilityChanged(QNetworkInformation::Reachability reachability);

private:
    bool m_backend = false;
    QNetworkInformation::Reachability m_last = QNetworkInformation::Reachability::Unknown;
};
