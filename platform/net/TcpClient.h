#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class WakeSignal;

// Raised when a connect fails or a read meets a failed or closed link.
class TcpError : public Error
{
public:
    using Error::Error;
};

// A receiving TCP client over IPv4 with an input buffer that a worker thread reads from.
// Connect and Disconnect belong to the main thread: a connect blocks its caller while the
// event loop goes on serving timers, input and repaints; it ends by the operating system's own
// connect time-out. The input side (CheckForDataOnSource, InputBufferIsEmpty, ReadByte) may be
// used from one other thread at a time.
class TcpClient : public QObject
{
    Q_OBJECT
public:
    explicit TcpClient(QObject *parent = nullptr);
    ~TcpClient() override;

    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }
    void setPort(std::uint16_t port) { m_port = port; }
    std::uint16_t port() const { return m_port; }

    // Opens the link; connected() is emitted before it returns. Throws TcpError on failure, when
    // a Disconnect() abandons the attempt, or when a link is open or an attempt runs already.
    void Connect();
    // Closes an open link and emits disconnected(); abandons a connect in progress. Wakes a reader
    // that waits for data, whose ReadByte() then fails.
    void Disconnect();
    // The link is up: false before a connect, after Disconnect(), and once the server closed the
    // link or it failed.
    bool Connected() const;

    // Waits up to timeoutMs (negative: without limit) until data arrives, the link ends or
    // alsoWakeOn is raised, and moves what arrived into the input buffer; while the buffer holds
    // unread bytes it does not wait at all and takes nothing more, so that the buffer never holds
    // more than one chunk of 64 KiB however fast the server sends. Returns whether bytes arrived. On a link
    // that has ended it waits for alsoWakeOn only (or returns at once without one), so a reader never spins
    // on a dead link.
    bool CheckForDataOnSource(int timeoutMs, const WakeSignal *alsoWakeOn = nullptr);
    bool InputBufferIsEmpty() const;
    // The next byte, waiting without limit for it; throws TcpError once the link has ended.
    std::uint8_t ReadByte();
    // Every byte in the input buffer, without waiting; empty when there is none.
    QByteArray ReadAvailable();
    // The bytes the input buffer holds, read or not: it never grows beyond one chunk.
    qint64 InputBufferSize() const;
    // Bytes that arrived at the socket and wait to be moved into the input buffer.
    qint64 BytesWaitingOnSource() const;
    // Drops received bytes that were not read yet.
    void ClearInputBuffer();

signals:
    // A connect succeeded; emitted from within Connect().
    void connected();
    // An open link was closed by Disconnect().
    void disconnected();

private:
    class Link;
    struct Attempt;

    std::shared_ptr<Link> currentLink() const;

    QString m_host;
    std::uint16_t m_port = 0;
    mutable std::mutex m_linkMutex;
    std::shared_ptr<Link> m_link;
    std::shared_ptr<Attempt> m_attempt;
};
