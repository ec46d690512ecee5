#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace remote {

// The overall deadline of one call, beside the idle timeout: a server that sends a byte now and then
// keeps a call from ever falling idle, so each call must be done within its time. A stream in the
// answer earns time with the bytes it brings, so that a large file at a fair speed is never cut
// short while one that crawls is.
class CallDeadline
{
public:
    // The least speed at which a stream still earns time.
    static constexpr qint64 kEarnedBytesPerSecond = 64 * 1024;

    explicit CallDeadline(int callTimeoutMs) : m_callTimeoutMs(callTimeoutMs) { m_started.start(); }

    // Whether the call has run past its time, after bytes of its stream have arrived.
    bool expired(qint64 bytes = 0) const
    {
        return m_started.elapsed() > m_callTimeoutMs + bytes * 1000 / kEarnedBytesPerSecond;
    }
    int callTimeoutMs() const { return m_callTimeoutMs; }

private:
    QElapsedTimer m_started;
    int m_callTimeoutMs;
};

} // namespace remote
