/*
 * Presents an answer arriving on a TCP socket as a read-only sequential QIODevice, unwrapping
 * length-prefixed frames as the reader pulls bytes. readData reads a new frame header whenever the
 * current frame is used up, then hands out no more than what is left of that frame and what the
 * socket already holds. A zero-length frame sets the shared ended flag, after which reads give 0.
 * Waits go through EventWait, bounded by the idle timeout and the call deadline, and fail() turns
 * their cause into errorString() and -1.
 */
#include "remote/FrameStream.h"

#include "remote/Protocol.h"

#include "platform/core/EventWait.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace remote {

FrameStream::FrameStream(QTcpSocket *socket, QString address, int idleTimeoutMs, CallDeadline deadline,
                         std::shared_ptr<bool> ended)
    : m_socket(socket), m_address(std::move(address)), m_idleTimeoutMs(idleTimeoutMs), m_deadline(deadline),
      m_ended(std::move(ended))
{
    // Unbuffered, so each read reaches readData directly and m_received follows what the reader
    // took.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 FrameStream::readData(char *data, qint64 maxSize)
{
    // After the empty frame every read gives 0, even with bytes left on the socket.
    if (*m_ended || maxSize <= 0)
        return 0;
    if (m_frameLeft == 0) {
        if (!waitForBytes(Protocol::kFrameHeaderSize))
            return fail(u"before the next frame"_s);
        char header[Protocol::kFrameHeaderSize];
        m_socket->read(header, sizeof header);
        // A length of 0 is the empty frame that ends the stream.
        m_frameLeft = Protocol::frameLength(QByteArrayView(header, sizeof header));
        if (m_frameLeft == 0) {
            *m_ended = true;
            return 0;
        }
    }
    if (!waitForBytes(1))
        return fail(u"in the middle of a frame"_s);
    const qint64 count =
        m_socket->read(data, std::min<qint64>({maxSize, m_frameLeft, m_socket->bytesAvailable()}));
    if (count < 0)
        return fail(m_socket->errorString());
    m_frameLeft -= quint32(count);
    m_received += count;
    return count;
}

qint64 FrameStream::writeData(const char *, qint64)
{
    // The stream is read-only; writes always fail.
    return -1;
}

bool FrameStream::waitForBytes(qint64 count)
{
    const auto arrived = [this, count] { return !m_socket || m_socket->bytesAvailable() >= count; };
    const auto closed = [this] { return !m_socket || m_socket->state() != QAbstractSocket::ConnectedState; };
    // The wait ends on arrival, on a gone or disconnected socket, or on the deadline; EventWait
    // also returns when progress stays still for the idle time.
    EventWait::until([&] { return arrived() || closed() || m_deadline.expired(m_received); },
                     [this] { return m_socket ? m_socket->bytesAvailable() : -1; }, m_idleTimeoutMs);
    // Checked again, as the wait may have ended for any of those causes.
    return m_socket && m_socket->bytesAvailable() >= count && !m_deadline.expired(m_received);
}

qint64 FrameStream::fail(const QString &what)
{
    // Causes are tried in this order: socket deleted, socket disconnected, deadline passed, else
    // silence for the idle time.
    const QString reason =
        !m_socket                                              ? u"the connection was closed"_s
        : m_socket->state() != QAbstractSocket::ConnectedState ? u"the server closed the connection"_s
        : m_deadline.expired(m_received) ? u"it came slower than %1 KiB/s after the first %2 ms"_s
                                               .arg(CallDeadline::kMinBytesPerSecond / 1024)
                                               .arg(m_deadline.callTimeoutMs())
                                         : u"the server fell silent for %1 ms"_s.arg(m_idleTimeoutMs);
    setErrorString(u"the stream from %1 broke off after %2 bytes: %3 (%4)"_s.arg(m_address)
                       .arg(m_received)
                       .arg(reason, what));
    return -1;
}

} // namespace remote
