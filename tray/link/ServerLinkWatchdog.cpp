/*
 * Counts reconnect ticks until one passes the threshold, and reports a balloon only when the link
 * state changed since the previous check.
 */
#include "tray/link/ServerLinkWatchdog.h"

ServerLinkWatchdog::Step ServerLinkWatchdog::tick()
{
    ++ReconnectVar;
    if (ReconnectVar <= kThreshold)
        return Step::Wait;
    ReconnectVar = 0;
    return Step::Reconnect;
}

bool ServerLinkWatchdog::balloonDue()
{
    const bool due = ConnectionStatus != OldConnectionStatus;
    OldConnectionStatus = ConnectionStatus;
    return due;
}
