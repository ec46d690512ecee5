/*
 * Reads a TCP byte stream as two-byte telegrams and hands each to a handler until the handler
 * returns false. open() connects once with a timeout and throws on failure. After that, readyRead
 * drives readTelegrams, while a disconnect or a failed reconnect goes through linkLost and a
 * single-shot one-second timer to reconnect. A byte left over from an odd-length read is held
 * until the next read, so pairs stay aligned across reads.
 */
#include "cli/TelegramStream.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRetryMs = 1000;

} // namespace

TelegramStream::TelegramStream(QString host, quint16 port, QTextStream &err, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_port(port), m_err(err)
{
    m_retry.setInterval(kRetryMs);
    // Single-shot: each loss schedules one attempt, and a failing attempt comes back through
    // linkLost, which arms it again.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &TelegramStream::reconnect);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TelegramStream::readTelegrams);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TelegramStream::linkLost);
    // Only errors outside ConnectedState start a retry.
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // A refused or failed reconnect: try again a second later.
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            linkLost();
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // A new connection starts a fresh byte stream, so a half telegram from the old one is
        // dropped.
        m_pendingByte.reset();
        if (m_lost) {
            m_lost = false;
            m_err << u"nxproject: connected again to %1\n"_s.arg(address());
            m_err.flush();
        }
    });
}

TelegramStream::~TelegramStream()
{
    // Closing the socket is no lost link to reopen.
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

QString TelegramStream::address() const
{
    return u"%1:%2"_s.arg(m_host).arg(m_port);
}

void TelegramStream::setHandlers(Handler handler, std::function<void()> afterBatch)
{
    m_handler = std::move(handler);
    m_afterBatch = std::move(afterBatch);
}

void TelegramStream::open(int timeoutMs)
{
    // Blocked signals: a failure here is the caller's to report, not a link to reopen.
    const QSignalBlocker quiet(m_socket);
    m_socket.connectToHost(m_host, m_port, QIODevice::ReadOnly);
    if (!m_socket.waitForConnected(timeoutMs)) {
        const QString reason = m_socket.errorString();
        m_socket.abort();
        throw Error(u"cannot reach the telegram stream at %1: %2"_s.arg(address(), reason));
    }
    m_pendingByte.reset();
}

void TelegramStream::readTelegrams()
{
    if (m_stopped)
        return;
    const QByteArray bytes = m_socket.readAll();
    qsizetype at = 0;
    // A byte held from the previous read pairs with the first byte of this one, e.g. reads of 3
    // and then 1 bytes give two telegrams.
    if (m_pendingByte && !bytes.isEmpty()) {
        const Telegram telegram{*m_pendingByte, std::uint8_t(bytes[0])};
        m_pendingByte.reset();
        at = 1;
        if (m_handler && !m_handler(telegram))
            m_stopped = true;
    }
    // at + 1 < size takes whole pairs only; a handler that stops ends the loop at once.
    for (; !m_stopped && at + 1 < bytes.size(); at += 2) {
        if (m_handler && !m_handler(Telegram{std::uint8_t(bytes[at]), std::uint8_t(bytes[at + 1])}))
            m_stopped = true;
    }
    // An odd trailing byte is kept only while the stream runs; after a stop it is discarded.
    if (!m_stopped && at < bytes.size())
        m_pendingByte = std::uint8_t(bytes[at]);
    // afterBatch runs once per read, even for a read that completed no telegram.
    if (m_afterBatch)
        m_afterBatch();
    // After a stop, later reads return at the top and linkLost ignores drops, so nothing more is
    // handled.
    if (m_stopped)
        emit stopped();
}

void TelegramStream::linkLost()
{
    // An active timer means an attempt is already scheduled, so a second loss signal starts
    // nothing new.
    if (m_stopped || m_retry.isActive())
        return;
    // The drop is reported once per outage; the connected handler reports the recovery and clears
    // m_lost.
    if (!m_lost) {
        m_lost = true;
        m_err << u"nxproject: the link to %1 dropped; reconnecting\n"_s.arg(address());
        m_err.flush();
    }
    m_retry.start();
}

void TelegramStream::reconnect()
{
    // abort() resets the socket before a fresh asynchronous attempt, whose outcome arrives as
    // connected or errorOccurred.
    m_socket.abort();
    m_socket.connectToHost(m_host, m_port, QIODevice::ReadOnly);
}
