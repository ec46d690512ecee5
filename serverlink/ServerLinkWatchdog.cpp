/*
 * Turns reconnect-timer ticks into a wait-or-reconnect decision; runTick wraps the caller's
 * reconnect and recovery around it and presets the counter when reconnect throws.
 */
#include "serverlink/ServerLinkWatchdog.h"

ServerLinkWatchdog::Step ServerLinkWatchdog::tick()
{
    ++ReconnectVar;
    // From the preset 175, ticks 176 to 180 wait, and the sixth tick (181) reconnects.
    if (ReconnectVar <= kThreshold)
        return Step::Wait;
    ReconnectVar = 0;
    return Step::Reconnect;
}

void ServerLinkWatchdog::runTick(const std::function<void()> &reconnect,
                                 const std::function<void(const std::exception &)> &recover)
{
    if (tick() != Step::Reconnect)
        return;
    try {
        reconnect();
    } catch (const std::exception &error) {
        recover(error);
        linkLost();
    }
}

bool ServerLinkWatchdog::balloonDue()
{
    const bool due = ConnectionStatus != OldConnectionStatus;
    OldConnectionStatus = ConnectionStatus;
    return due;
}
