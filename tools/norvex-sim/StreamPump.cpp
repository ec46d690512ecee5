/*
 * Writes a file to a socket block by block, topping the socket up whenever it reports bytes
 * written, so only a few hundred KiB wait in the socket at a time.
 */
#include "tools/norvex-sim/StreamPump.h"

#include "remote/Protocol.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;
// More than this waiting in the socket and the pump holds back.
constexpr qint64 kQueuedBytes = 256 * 1024;

} // namespace

// The pump is parented to the socket, so it is destroyed with the socket; the QPointer lets pump
// notice once the socket is gone.
StreamPump::StreamPump(QTcpSocket *socket, const QString &file, Options options, std::function<void()> done)
    : QObject(socket), m_socket(socket), m_file(file), m_options(options), m_done(std::move(done))
{
    connect(socket, &QTcpSocket::bytesWritten, this, &StreamPump::pump);
}

void StreamPump::start()
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_socket->abort();
        deleteLater();
        return;
    }
    // With cut-off, only the first half is sent: a 10 MiB file stops after 5 MiB.
    m_limit = m_options.cutOff ? m_file.size() / 2 : m_file.size();
    pump();
}

void StreamPump::pump()
{
    if (!m_socket || m_waiting)
        return;
    while (m_socket->bytesToWrite() < kQueuedBytes) {
        if (m_sent >= m_limit) {
            // Disconnecting first keeps later bytesWritten signals from reaching a pump about to
            // be deleted. Framed streams end with an empty frame.
            disconnect(m_socket, nullptr, this, nullptr);
            if (m_options.cutOff) {
                m_socket->disconnectFromHost();
            } else {
                if (m_options.framed)
                    m_socket->write(remote::Protocol::frameHeader(0));
                m_done();
            }
            deleteLater();
            return;
        }
        const QByteArray block = m_file.read(std::min(kBlockBytes, m_limit - m_sent));
        // An empty read before the limit means the file ended early or the read failed, so the
        // transfer is aborted.
        if (block.isEmpty()) {
            m_socket->abort();
            deleteLater();
            return;
        }
        if (m_options.framed)
            m_socket->write(remote::Protocol::frameHeader(quint32(block.size())));
        m_socket->write(block);
        m_sent += block.size();
        if (m_options.pauseMs > 0) {
            m_waiting = true;
            QTimer::singleShot(m_options.pauseMs, this, [this] {
                m_waiting = false;
                pump();
            });
            return;
        }
    }
}
