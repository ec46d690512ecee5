/*
 * Blocking waits on a QTcpSocket built on EventWait::until, each reduced to an Outcome that the
 * caller turns into its own error. The socket is watched through a QPointer, so one deleted during
 * a wait reads as Closed and is not touched. The write wait also credits the bytes that left to
 * the CallDeadline.
 */
#include "remote/SocketWait.h"

#include "platform/core/EventWait.h"
#include "remote/TransportError.h"

using namespace Qt::StringLiterals;

namespace remote {

namespace {

bool connected(const QPointer<QTcpSocket> &socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace

std::unique_ptr<QTcpSocket> SocketWait::connectTo(const TransportSettings &settings, const QString &address)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(settings.bufferBytes);
    socket->connectToHost(settings.host, settings.port);
    // settled is false only when the idle timeout passed while the socket was still looking up or
    // connecting.
    const bool settled = EventWait::until(
        [&] {
            return socket->state() == QAbstractSocket::ConnectedState ||
                   socket->state() == QAbstractSocket::UnconnectedState;
        },
        [] { return 0; }, settings.idleTimeoutMs);
    // A socket still connecting after the timeout gets "no answer in N ms" instead of its own
    // error text.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        throw TransportError(u"cannot connect to %1: %2"_s.arg(
            address, settled ? socket->errorString() : u"no answer in %1 ms"_s.arg(settings.idleTimeoutMs)));
    }
    return socket;
}

SocketWait::Outcome SocketWait::forData(const QPointer<QTcpSocket> &socket, CallDeadline &deadline,
                                        int idleMs)
{
    EventWait::until([&] { return !connected(socket) || socket->bytesAvailable() > 0 || deadline.expired(); },
                     [&] { return socket ? socket->bytesAvailable() : -1; }, idleMs);
    // Ready is checked before Closed, so bytes buffered before the peer closed can still be read.
    if (socket && socket->bytesAvailable() > 0)
        return Outcome::Ready;
    if (!connected(socket))
        return Outcome::Closed;
    // Silent means the idle timeout passed with the call deadline still open.
    return deadline.expired() ? Outcome::TooSlow : Outcome::Silent;
}

SocketWait::Outcome SocketWait::forWritten(const QPointer<QTcpSocket> &socket, qint64 keep,
                                           CallDeadline &deadline, int idleMs)
{
    // Recorded so the bytes written during the wait can be credited. For example, 10000 pending
    // before and 4000 after gives moved(6000).
    qint64 before = socket ? socket->bytesToWrite() : 0;
    EventWait::until(
        [&] { return !connected(socket) || socket->bytesToWrite() <= keep || deadline.expired(); },
        [&] { return socket ? socket->bytesToWrite() : -1; }, idleMs);
    if (socket)
        deadline.moved(std::max<qint64>(0, before - socket->bytesToWrite()));
    // Closed is checked before the socket is dereferenced, which also covers a deleted socket.
    if (!connected(socket))
        return Outcome::Closed;
    if (socket->bytesToWrite() <= keep)
        return Outcome::Ready;
    return deadline.expired() ? Outcome::TooSlow : Outcome::Silent;
}

QString SocketWait::describe(Outcome outcome, const CallDeadline &deadline, int idleMs)
{
    switch (outcome) {
    case Outcome::Ready:
        return u"ready"_s;
    case Outcome::Closed:
        return u"the server closed the connection"_s;
    case Outcome::Silent:
        return u"the server stayed silent for %1 ms"_s.arg(idleMs);
    case Outcome::TooSlow:
        return u"the call ran past its deadline (%1)"_s.arg(deadline.why());
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace remote
