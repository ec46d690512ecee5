/*
 * Sorts the reachability states into three levels so that a change is judged by level, not by the
 * order of the enum's values.
 */
#include "platform/net/NetworkReachability.h"

namespace {

int rank(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
    case QNetworkInformation::Reachability::Disconnected:
        return 0;
    case QNetworkInformation::Reachability::Local:
        return 1;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        return 2;
    }
    return 0;
}

} // namespace

bool NetworkReachability::cameUp(QNetworkInformation::Reachability before,
                                 QNetworkInformation::Reachability after)
{
    // Unknown to Local is 0 to 1 and counts; Site to Online stays at 2 and does not.
    return rank(after) > rank(before);
}
