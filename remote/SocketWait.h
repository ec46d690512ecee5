#pragma once

#include "remote/CallDeadline.h"
#include "remote/TransportSettings.h"

#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <memory>

namespace remote {

// Waits on a connection's socket: for it to connect, for the next bytes of an answer or for the
// bytes of a request to leave, within the idle timeout and the call's overall deadline.
class SocketWait
{
public:
    enum class Outcome
    {
        Ready,
        Closed,
        Silent,
        TooSlow
    };

    // A socket connected to the settings' host and port, within the idle timeout; a TransportError
    // naming the address otherwise.
    static std::unique_ptr<QTcpSocket> connectTo(const TransportSettings &settings, const QString &address);
    // Until bytes can be read (or the socket is gone or closed).
    static Outcome forData(const QPointer<QTcpSocket> &socket, CallDeadline &deadline, int idleMs);
    // Until no more than keep bytes wait to be written.
    static Outcome forWritten(const QPointer<QTcpSocket> &socket, qint64 keep, CallDeadline &deadline,
                              int idleMs);
    // The outcome in words, for messages.
    static QString describe(Outcome outcome, const CallDeadline &deadline, int idleMs);
};

} // namespace remote
