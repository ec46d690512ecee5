/*
 * Loads Qt's reachability backend once and turns each reported change that raises the level into
 * becameAvailable. m_last holds the previous state, so every change is compared with the one
 * before it.
 */
#include "platform/net/QtNetworkReachability.h"

#include "platform/core/Logger.h"

using namespace Qt::StringLiterals;

QtNetworkReachability::QtNetworkReachability(QObject *parent) : NetworkReachability(parent)
{
    m_backend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!m_backend || !information) {
        // Loading can succeed and still leave no instance; the reset keeps hasBackend() false
        // then.
        m_backend = false;
        Logger::Send(u"No network information on this system: after the network comes up, the link "
                     u"waits for its next attempt"_s);
        return;
    }
    m_last = information->reachability();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            &QtNetworkReachability::reachabilityChanged);
}

void QtNetworkReachability::reachabilityChanged(QNetworkInformation::Reachability reachability)
{
    const bool up = cameUp(m_last, reachability);
    // Updated on every change, so a fall and a rise, Online to Disconnected to Online, report the
    // rise once.
    m_last = reachability;
    if (up)
        emit becameAvailable();
}
