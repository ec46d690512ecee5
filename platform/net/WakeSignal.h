#pragma once

#include <atomic>

// A flag that one thread raises and another waits for together with its sockets (an eventfd):
// once raised it stays raised until reset, so a waiter that comes late still wakes at once.
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    void raise();
    void reset();
    bool isRaised() const { return m_raised.load(); }
    // Readable while the signal is raised; for poll().
    int fd() const { return m_fd; }

private:
    int m_fd;
    std::atomic<bool> m_raised{false};
};
