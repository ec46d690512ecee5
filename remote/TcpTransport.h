#pragma once

#include "remote/Transport.h"
#include "remote/TransportSettings.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

class QTcpSocket;

namespace remote {

class FrameStream;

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
    // The stream of the last answer while it is being read; the next call cannot start before its
    // end, so a stream left half-read costs the connection.
    QPointer<FrameStream> m_openStream;
};

} // namespace remote
