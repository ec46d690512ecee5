#pragma once

#include "remote/Reply.h"
#include "remote/Request.h"

#include <QIODevice>
#include <QList>
#include <QString>

namespace remote {

// How calls reach the server. Calls are synchronous: they return when the answer has come, while
// the thread's events go on being served, and a stream in the answer is read from the network as
// the caller reads it. Failures throw TransportError, the server's errors ServerError.
class Transport
{
public:
    virtual ~Transport() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // streams are the devices of the request's stream inputs, in order; they are read to their end.
    virtual Reply call(const Request &request, const QList<QIODevice *> &streams) = 0;
    // Where the calls go, for messages.
    virtual QString address() const = 0;
};

} // namespace remote
