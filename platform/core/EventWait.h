#pragma once

#include <QtGlobal>

#include <functional>

class QSocketNotifier;

// Waiting while the event loop runs. A blocking call of the main thread (a remote method, the
// connect of the server link) and the window's start-up serve the thread's events this way, so
// the program stays responsive; every such wait goes through here.
class EventWait
{
public:
    // Waits until done() holds; progress() is any number that changes while the transfer moves
    // (bytes so far). Returns false when it stayed the same for idleMs first.
    static bool until(const std::function<bool()> &done, const std::function<qint64()> &progress, int idleMs);
    // Waits until the notifier fires, or until the application quits, which ends every event loop.
    static void untilActivated(QSocketNotifier &notifier);
    // Serves the events that are waiting already, and returns.
    static void servePending();
};
