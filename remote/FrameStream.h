#pragma once

#include "remote/CallDeadline.h"

#include <QIODevice>
#include <QPointer>
#include <QString>

#include <memory>

class QTcpSocket;

namespace remote {

// A stream that follows an answer on a TCP connection, read from the socket as the reader asks:
// data frames until the empty frame that ends it. Reads wait for data; a read gives 0 only at the
// end of the stream and -1 when the connection broke, fell silent or crawled past the call's
// deadline before it.
class FrameStream : public QIODevice
{
    Q_OBJECT
public:
    // ended turns true at the stream's end; the transport keeps it to know whether the connection is
    // free for the next call, also after the stream is gone.
    FrameStream(QTcpSocket *socket, QString address, int idleTimeoutMs, CallDeadline deadline,
                std::shared_ptr<bool> ended);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return *m_ended; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    bool waitForBytes(qint64 count);
    qint64 fail(const QString &what);

    QPointer<QTcpSocket> m_socket;
    QString m_address;
    int m_idleTimeoutMs;
    CallDeadline m_deadline;
    quint32 m_frameLeft = 0;
    qint64 m_received = 0;
    std::shared_ptr<bool> m_ended;
};

} // namespace remote
