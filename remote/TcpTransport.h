#pragma once

#include "remote/Transport.h"
#include "remote/TransportSettings.h"

#include <QByteArray>

#include <memory>

class QTcpSocket;

namespace remote {

// Calls over one TCP connection: each message a JSON frame behind a 4-byte big-endian length,
// streams as data frames ended by an empty frame (docs/remote-tcp.md). This is our own format, so
// it talks to our own server side only.
class TcpTransport : public Transport
{
public:
    explicit TcpTransport(TransportSettings settings);
    ~TcpTransport() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    Reply call(const Request &request, const QList<QIODevice *> &streams) override;
    QString address() const override;

private:
    void send(const QByteArray &bytes);
    void sendStream(QIODevice &stream);
    QByteArray receive(qint64 count);
    void waitForWrites();

    TransportSettings m_settings;
    std::unique_ptr<QTcpSocket> m_socket;
    // Whether the stream of the last answer has been read to its end; the next call cannot start
    // before, so a stream left half-read costs the connection.
    std::shared_ptr<bool> m_streamEnded;
};

} // namespace remote
