#pragma once

#include "remote/CallDeadline.h"
#include "remote/Transport.h"
#include "remote/TransportSettings.h"

#include <QByteArray>

#include <memory>

class QTcpSocket;

namespace remote {

// Calls over one TCP connection: each message a JSON frame behind a 4-byte big-endian length,
// streams as data frames ended by an empty frame (docs/remote-tcp.md). This is our own format, so
// it talks to our own server side only: the greeting that opens each connection shows within a
// few seconds whether the peer speaks it, and a peer that does not is refused with a pointer to HTTP.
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

    // How long open() waits for the peer's greeting at most.
    static constexpr int kGreetingWaitMs = 3000;

private:
    void greet();
    void send(const QByteArray &bytes);
    void sendStream(QIODevice &stream);
    QByteArray receive(qint64 count);
    void waitForWrites();

    TransportSettings m_settings;
    std::unique_ptr<QTcpSocket> m_socket;
    // The deadline of the call under way, and the bytes it has sent so far, which earn it time.
    CallDeadline m_deadline;
    qint64 m_sent = 0;
    // Whether the stream of the last answer has been read to its end; the next call cannot start
    // before, so a stream left half-read costs the connection.
    std::shared_ptr<bool> m_streamEnded;
};

} // namespace remote
