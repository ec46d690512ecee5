#pragma once

#include "remote/CallDeadline.h"

#include <QPointer>
#include <QString>
#include <QTcpSocket>

namespace remote {

// Waits on an HTTP connection's socket for the next bytes of an answer or for the bytes of a
// request to leave, within the idle timeout and the call's overall deadline.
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

    // Until bytes can be read (or the socket is gone or closed).
    static Outcome forData(const QPointer<QTcpSocket> &socket, CallDeadline &deadline, int idleMs);
    // Until no more than keep bytes wait to be written.
    static Outcome forWritten(const QPointer<QTcpSocket> &socket, qint64 keep, CallDeadline &deadline,
                              int idleMs);
    // The outcome in words, for messages.
    static QString describe(Outcome outcome, const CallDeadline &deadline, int idleMs);
};

} // namespace remote
