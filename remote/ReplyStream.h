#pragma once

#include <QIODevice>
#include <QPointer>
#include <QString>

class QNetworkReply;

namespace remote {

// The raw body of an HTTP answer as a stream, read from the network as the reader asks. Reads wait
// for data; a read gives 0 only at the end of the body and -1 when the transfer broke off or fell
// silent before it. The reply stays a child of its network manager: closing the connection ends
// the stream.
class ReplyStream : public QIODevice
{
    Q_OBJECT
public:
    ReplyStream(QNetworkReply *reply, QString where, int idleTimeoutMs);
    ~ReplyStream() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    qint64 fail(const QString &reason);

    QPointer<QNetworkReply> m_reply;
    QString m_where;
    int m_idleTimeoutMs;
    qint64 m_received = 0;
};

} // namespace remote
