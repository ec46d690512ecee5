/*
 * Exposes a QNetworkReply as a sequential, read-only device whose reads block, through EventWait,
 * until the reply has bytes, finishes or stays idle too long. It counts the bytes it hands out, so
 * it can tell a body cut short from a whole one and report how far a broken transfer got. The
 * reply is held through a QPointer, which becomes null if its manager deletes it first.
 */
#include "remote/ReplyStream.h"

#include "remote/EventWait.h"

#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace remote {

ReplyStream::ReplyStream(QNetworkReply *reply, QString where, int idleTimeoutMs)
    : m_reply(reply), m_where(std::move(where)), m_idleTimeoutMs(idleTimeoutMs)
{
    // Unbuffered, so every read reaches readData and m_received matches what the reader actually
    // got.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ReplyStream::~ReplyStream()
{
    delete m_reply;
}

bool ReplyStream::atEnd() const
{
    return !m_reply || (m_reply->isFinished() && m_reply->bytesAvailable() == 0);
}

qint64 ReplyStream::bytesAvailable() const
{
    return m_reply ? m_reply->bytesAvailable() : 0;
}

qint64 ReplyStream::readData(char *data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    if (!m_reply)
        return fail(u"the connection was closed"_s);
    EventWait::until([this] { return !m_reply || m_reply->bytesAvailable() > 0 || m_reply->isFinished(); },
                     [this] { return m_reply ? m_reply->bytesAvailable() : -1; }, m_idleTimeoutMs);
    if (!m_reply)
        return fail(u"the connection was closed"_s);
    if (m_reply->bytesAvailable() > 0) {
        const qint64 count = m_reply->read(data, maxSize);
        m_received += std::max<qint64>(count, 0);
        return count;
    }
    // The reply finished cleanly and nothing is left to read.
    if (m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError) {
        // The network layer takes a connection closed early for the end of the body.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Example: with Content-Length 1000 and 600 bytes received, the read fails instead of
        // reporting the end.
        if (length.isValid() && m_received < length.toLongLong())
            return fail(u"the server closed the connection before the %1 bytes it announced"_s.arg(
                length.toLongLong()));
        return 0;
    }
    return fail(m_reply->isFinished() ? m_reply->errorString()
                                      : u"the server fell silent for %1 ms"_s.arg(m_idleTimeoutMs));
}

qint64 ReplyStream::fail(const QString &reason)
{
    setErrorString(
        u"the transfer from %1 broke off after %2 bytes: %3"_s.arg(m_where).arg(m_received).arg(reason));
    return -1;
}

// The stream is read-only; every write fails.
qint64 ReplyStream::writeData(const char *, qint64)
{
    return -1;
}

} // namespace remote
