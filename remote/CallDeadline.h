#pragma once

#include <QElapsedTimer>
#include <QString>

namespace remote {

// The overall deadline of one HTTP call, beside the idle timeout: the call may take the idle
// timeout plus the time its bytes need at a minimum average rate. A server that keeps a call alive
// by dripping a byte now and then runs out of it; a large file that moves at any useful speed does
// not.
class CallDeadline
{
public:
    static constexpr qint64 kMinBytesPerSecond = 4096;

    explicit CallDeadline(int idleMs) : m_idleMs(idleMs) { m_clock.start(); }

    // Counts bytes that moved in either direction.
    void moved(qint64 bytes) { m_bytes += bytes; }
    qint64 bytes() const { return m_bytes; }
    bool expired() const { return m_clock.elapsed() > m_idleMs + m_bytes * 1000 / kMinBytesPerSecond; }
    QString why() const
    {
        return QStringLiteral("%1 bytes took %2 ms, slower than %3 bytes a second")
            .arg(m_bytes)
            .arg(m_clock.elapsed())
            .arg(kMinBytesPerSecond);
    }

private:
    QElapsedTimer m_clock;
    int m_idleMs;
    qint64 m_bytes = 0;
};

} // namespace remote
