#pragma once

#include <exception>
#include <functional>

// What the server link decides on its own, apart from any window: the watchdog that reopens the
// link, and whether a change of the link is worth a balloon.
//
// The watchdog counts the ticks of the one-second reconnect timer since the last telegram. On the
// 181st silent tick the link is closed and opened anew. A lost link presets the counter, so that
// the next attempt follows six ticks later instead of three minutes. Every timing of the link is
// set here; the window makes its timers and sizes its counter label from these.
class ServerLinkWatchdog
{
public:
    // The reconnect timer: one tick of the watchdog.
    static constexpr int kTickMs = 1000;
    // How often the window checks whether the link is still there.
    static constexpr int kLinkCheckMs = 200;
    // How long after a change of the link the balloon check looks at it.
    static constexpr int kBalloonDelayMs = 2000;
    // Silent ticks before the link is reopened: three minutes and a second.
    static constexpr int kSilentTicksBeforeReopen = 181;
    // Ticks from a lost link (or the start) to the next attempt: six seconds.
    static constexpr int kTicksAfterLoss = 6;

    // The highest count that still waits, as the counter label shows it.
    static constexpr int kThreshold = kSilentTicksBeforeReopen - 1;
    // The count a lost link and the start leave, kTicksAfterLoss ticks short of a reconnect.
    static constexpr int kPreset = kSilentTicksBeforeReopen - kTicksAfterLoss;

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
