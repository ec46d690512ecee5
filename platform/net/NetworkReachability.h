#pragma once

#include <QNetworkInformation>
#include <QObject>

// Tells when the system reports that the network became available: at login the program often
// starts before the network, and its link then need not wait for the watchdog's next attempt.
class NetworkReachability : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a change of the system's reachability means the network came up: from nothing known
    // or no network to any network, or from a link-local one to the site or the internet (an
    // address was given out). A change downwards, or within what was already there, is no news.
    static bool cameUp(QNetworkInformation::Reachability before, QNetworkInformation::Reachability after);

signals:
    void becameAvailable();
};
