#pragma once

#include "remote/CallDeadline.h"
#include "remote/HttpResponseHead.h"

#include <QIODevice>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

namespace remote {

// The body of one HTTP answer, read from the connection as the reader asks. It ends only where its
// end is certain: its Content-Length reached or its last chunk read. A connection that closes
// before, a chunk size that is no number or too large, a body beyond the limit, a server that falls
// silent or runs past the call's deadline: each makes a read give -1, with the reason in
// errorString(). The socket stays the transport's; when the transport drops the connection, reads
// fail.
class HttpBody : public QIODevice
{
    Q_OBJECT
public:
    HttpBody(QPointer<QTcpSocket> socket, const HttpResponseHead &head, qint64 limit, QString where,
             int idleMs);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_complete && m_lookahead.isEmpty(); }
    // Whether the whole body was read, so the connection may carry the next call.
    bool isComplete() const { return m_complete; }
    // Up to count bytes of the body's beginning, without consuming them; fewer at its end.
    QByteArray peek(qint64 count);
    // The whole body, or an empty optional with errorString() set.
    std::optional<QByteArray> readWhole();
    qint64 received() const { return m_received; }
    // For a JSON answer, whose own syntax shows where it ends: the connection's end may end a body
    // that has no length.
    void setCloseEnds(bool on) { m_closeEnds = on; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    qint64 readBody(char *data, qint64 maxSize);
    bool readChunkSize();
    bool readLine(QByteArray &line);
    bool waitForData();
    qint64 fail(const QString &reason);

    QPointer<QTcpSocket> m_socket;
    HttpResponseHead::Framing m_framing;
    qint64 m_limit;
    QString m_where;
    int m_idleMs;
    CallDeadline m_deadline;
    qint64 m_left = 0; // of the body, or of the current chunk
    qint64 m_received = 0;
    bool m_complete = false;
    bool m_failed = false;
    bool m_closeEnds = false;
    QByteArray m_lookahead;
};

} // namespace remote
