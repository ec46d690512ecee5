#pragma once

#include <exception>
#include <functional>

// What the server link decides on its own, apart from any window: the watchdog that reopens the
// link, and whether a change of the link is worth a balloon.
//
// The watchdog counts the ticks of the one-second reconnect timer since the last telegram. Past
// the threshold (181 silent ticks) the link is closed and opened anew. A lost link presets the
// counter, so that the next attempt follows six ticks later instead of three minutes.
class ServerLinkWatchdog
{
public:
    static constexpr int kPreset = 175;
    static constexpr int kThreshold = 180;

    enum class Step
    {
        Wait,
        Reconnect
    };

    // One tick of the reconnect timer. Reconnect when the counter passed the threshold; the counter
    // then starts again from 0.
    Step tick();
    // One tick with the reconnect step it may call for: when tick() says Reconnect, reconnect runs
    // (closing and opening the link). If that raises an error, recover runs with it (closing the
    // link) and the counter is preset, so that the next attempt follows six ticks later; a connect
    // that merely fails raises nothing and leaves the counter at 0.
    void runTick(const std::function<void()> &reconnect,
                 const std::function<void(const std::exception &)> &recover);
    // A telegram arrived: the link is alive.
    void telegramReceived() { ReconnectVar = 0; }
    // The link check found the link gone, or a reconnect failed: try again six ticks later.
    void linkLost() { ReconnectVar = kPreset; }
    // The link is up or down, as its connected and disconnected events say.
    void setConnected(bool connected) { ConnectionStatus = connected; }

    // Asked once per balloon check, two seconds after a change of the link: true when the state
    // differs from the one the last check saw, so failed attempts before the first success and a
    // drop that heals within the two seconds show no balloon.
    bool balloonDue();

    // The counter, the link state and the state the last balloon check saw, under the names the
    // main window has always given them.
    int ReconnectVar = kPreset;
    bool ConnectionStatus = false;
    bool OldConnectionStatus = false;
};
