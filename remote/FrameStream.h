#pragma once

#include <QIODevice>
#include <QPointer>
#include <QString>

class QTcpSocket;

namespace remote {

// A stream that follows an answer on a TCP connection, read from the socket as the reader asks:
// data frames until the empty frame that ends it. Reads wait for data; a read gives 0 only at the
// end of the stream and -1 when the connection broke or fell silent before it.
class FrameStream : public QIODevice
{
    Q_OBJECT
public:
    FrameStream(QTcpSocket *socket, QString address, int idleTimeoutMs);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended; }
    bool ended() const { return m_ended; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    bool waitForBytes(qint64 count);
    qint64 fail(const QString &what);

    QPointer<QTcpSocket> m_socket;
    QString m_address;
    int m_idleTimeoutMs;
    quint32 m_frameLeft = 0;
    qint64 m_received = 0;
    bool m_ended = false;
};

} // namespace remote
