#pragma once

#include <QElapsedTimer>
#include <QString>

namespace remote {

// The overall deadline of one call, beside the idle timeout: a server that sends a byte now and then
// keeps a call from ever falling idle, so each call must be done within its time. The bytes that
// move earn time at a minimum average rate, so that a large file at any useful speed is never cut
// short while one that crawls is.
class CallDeadline
{
public:
    // The least average speed at which moving bytes still earn time.
    static constexpr qint64 kMinBytesPerSecond = 4096;

    explicit CallDeadline(int baseMs) : m_baseMs(baseMs) { m_started.start(); }

    // Counts bytes that moved in either direction.
    void moved(qint64 bytes) { m_bytes += bytes; }
    qint64 bytes() const { return m_bytes; }

    // Whether the call has run past its time, counting further bytes that moved outside moved().
    bool expired(qint64 moreBytes = 0) const
    {
        return m_started.elapsed() > m_baseMs + (m_bytes + moreBytes) * 1000 / kMinBytesPerSecond;
    }
    int callTimeoutMs() const { return m_baseMs; }
    QString why() const
    {
        return QStringLiteral("%1 bytes took %2 ms, slower than %3 bytes a second")
            .arg(m_bytes)
            .arg(m_started.elapsed())
            .arg(kMinBytesPerSecond);
    }

private:
    QElapsedTimer m_started;
    int m_baseMs;
    qint64 m_bytes = 0;
};

} // namespace remote
