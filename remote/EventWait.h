#pragma once

#include <QtGlobal>

#include <functional>

namespace remote {

// The wait of a blocking call: serves the thread's events until the call is done, the way a
// blocking call keeps the program responsive, and gives up when the transfer stops moving.
class EventWait
{
public:
    // Waits until done() holds; progress() is any number that changes while the transfer moves
    // (bytes so far). Returns false when it stayed the same for idleMs first.
    static bool until(const std::function<bool()> &done, const std::function<qint64()> &progress, int idleMs);
};

} // namespace remote
