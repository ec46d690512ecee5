/*
 * Runs calls over one TCP connection. open connects and trades greeting frames. call writes one
 * execute frame plus data frames for each input stream, then reads one answer frame and returns a
 * Reply or throws. waitForWrites holds unsent bytes under bufferBytes, and every wait counts
 * against a CallDeadline renewed at each call and credited with the bytes sent. An answer carrying
 * a stream hands the socket to a FrameStream that shares m_streamEnded, which tells the next call
 * whether the connection must be reopened. Link failures throw TransportError; errors the server
 * reports throw ServerError.
 */
#include "remote/TcpTransport.h"

#include "remote/FrameStream.h"
#include "remote/Protocol.h"
#include "remote/ServerError.h"
#include "remote/SocketWait.h"
#include "remote/TransportError.h"

#include "platform/core/EventWait.h"

#include <QElapsedTimer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// Data frames sent are at most this long.
constexpr qint64 kDataFrameBytes = 64 * 1024;
// How much of a foreign peer's first words a message shows: in hexadecimal, or as text for HTTP.
constexpr qint64 kShownBytes = 24;
// Also the fewest bytes greet peeks, so an HTTP status line can be shown whole.
constexpr qint64 kShownTextBytes = 64;

// Whether a peer's first bytes are those of a web server: a status line, or an HTML page as a server
// sends it to a request it takes for HTTP/0.9.
bool soundsLikeHttp(const QByteArray &bytes)
{
    const QByteArray start = bytes.trimmed().toLower();
    // "HTTP/" is matched on the raw bytes and is case-sensitive; the HTML forms are matched
    // trimmed and lowercased.
    return bytes.startsWith("HTTP/") || start.startsWith("<!doctype html") || start.startsWith("<html");
}

// What a peer that does not speak this format said instead, for the message.
QString foreignAnswer(const QByteArray &bytes)
{
    if (soundsLikeHttp(bytes)) {
        const QByteArray text = bytes.trimmed();
        // Only the first line is kept, cut at 64 bytes. For example, "HTTP/1.1 400 Bad
        // Request\r\n..." shows as "HTTP/1.1 400 Bad Request", with the \r removed by trimmed.
        const qsizetype end = text.indexOf('\n');
        QString line =
            QString::fromLatin1(text.left(end < 0 ? kShownTextBytes : std::min<qint64>(end, kShownTextBytes)))
                .trimmed();
        // Non-printable characters become '?', so control bytes never reach the message.
        for (QChar &c : line) {
            if (!c.isPrint())
                c = u'?';
        }
        return u"it answered like an HTTP server (\"%1\")"_s.arg(line);
    }
    // Shows at most the first 24 bytes as space-separated hex.
    return u"it answered with bytes that are no greeting of this format (%1)"_s.arg(
        QString::fromLatin1(bytes.left(kShownBytes).toHex(' ')));
}

} // namespace

// m_deadline reads m_settings, which is declared first and so is already built.
TcpTransport::TcpTransport(TransportSettings settings)
    : m_settings(std::move(settings)), m_deadline(m_settings.callTimeoutMs)
{
}

TcpTransport::~TcpTransport() = default;

QString TcpTransport::address() const
{
    return u"%1:%2"_s.arg(m_settings.host).arg(m_settings.port);
}

bool TcpTransport::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Does nothing on a connection that is already open. A failed greeting closes the socket before
// rethrowing, so isOpen is false afterwards.
void TcpTransport::open()
{
    if (isOpen())
        return;
    auto socket = SocketWait::connectTo(m_settings, address());
    m_socket = std::move(socket);
    try {
        greet();
    } catch (const TransportError &) {
        close();
        throw;
    }
}

// Sends our greeting and waits a few seconds for the peer's. An HTTP server answers the greeting
// with an error page at once, another binary protocol with bytes of its own or not at all.
void TcpTransport::greet()
{
    // send counts against m_deadline and m_sent, so both are reset before the greeting goes out.
    m_deadline = CallDeadline(m_settings.callTimeoutMs);
    m_sent = 0;
    send(Protocol::greetingFrame());
    const int waitMs = std::min(kGreetingWaitMs, m_settings.idleTimeoutMs);
    QElapsedTimer waited;
    waited.start();
    qint64 wanted = Protocol::kFrameHeaderSize;
    // Returns true at once for a length of 0 or over kMaxGreetingFrame, so a foreign peer is
    // judged without waiting. Otherwise it moves wanted to the header plus the announced content
    // and waits for all of it.
    const auto arrived = [&] {
        if (m_socket->bytesAvailable() < Protocol::kFrameHeaderSize)
            return false;
        const quint32 length = Protocol::frameLength(m_socket->peek(Protocol::kFrameHeaderSize));
        if (length == 0 || length > Protocol::kMaxGreetingFrame)
            return true;
        wanted = Protocol::kFrameHeaderSize + length;
        return m_socket->bytesAvailable() >= wanted;
    };
    EventWait::until([&] { return arrived() || !isOpen() || waited.hasExpired(waitMs); }, [] { return 0; },
                     waitMs);
    // Peeks rather than reads, so the bytes can be shown if they are no greeting. Only a valid
    // greeting is skipped.
    const QByteArray bytes = m_socket->peek(std::max(wanted, kShownTextBytes));
    QString why;
    // wanted above the header size means a plausible length was seen and its content fully
    // arrived.
    if (bytes.size() >= wanted && wanted > Protocol::kFrameHeaderSize &&
        Protocol::isGreeting(
            QByteArrayView(bytes).sliced(Protocol::kFrameHeaderSize, wanted - Protocol::kFrameHeaderSize))) {
        m_socket->skip(wanted);
        return;
    }
    if (bytes.isEmpty())
        why = isOpen() ? u"it said nothing for %1 ms"_s.arg(waitMs)
                       : u"it closed the connection without a word"_s;
    else if (bytes.size() < wanted && isOpen() && !soundsLikeHttp(bytes))
        why = u"its answer stopped after %1 bytes for %2 ms"_s.arg(bytes.size()).arg(waitMs);
    else
        why = foreignAnswer(bytes);
    throw TransportError(
        u"%1 does not speak this program's TCP format: %2. A server of another make is "
        "reached over HTTP: use --http (nxproject pull|push|projects --http), with the "
        "server's address in the \"HTTPHost\" and \"HTTPPort\" keys of nxs.ini"_s.arg(address(), why));
}

// abort drops unsent bytes at once. Resetting m_streamEnded means a fresh connection starts with
// no stream pending.
void TcpTransport::close()
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    m_streamEnded.reset();
}

Reply TcpTransport::call(const Request &request, const QList<QIODevice *> &streams)
{
    // A stream from the last answer was left half-read. Its unread data frames would be taken for
    // the next answer, so the call reconnects first.
    if (m_streamEnded && !*m_streamEnded) {
        close();
        open();
    }
    if (!isOpen())
        throw TransportError(u"the connection to %1 is not open"_s.arg(address()));
    // Each call gets the full call timeout afresh, and its sent-byte credit starts at zero.
    m_deadline = CallDeadline(m_settings.callTimeoutMs);
    m_sent = 0;
    const QByteArray message = Protocol::executeMessage(request);
    send(Protocol::frameHeader(quint32(message.size())) + message);
    // Streams go in the order given, each as data frames ended by an empty frame.
    for (QIODevice *stream : streams)
        sendStream(*stream);

    const quint32 length = Protocol::frameLength(receive(Protocol::kFrameHeaderSize));
    // An oversized length is refused before any of its bytes are read.
    if (length > Protocol::kMaxMessageFrame)
        throw TransportError(
            u"the answer of %1 from %2 announces %3 bytes, more than an answer may hold"_s.arg(
                request.fullName(), address(), QString::number(length)));
    const Answer answer = Protocol::decodeAnswer(receive(length));
    switch (answer.kind) {
    case Answer::Kind::ServerError:
        throw ServerError(answer.text);
    case Answer::Kind::Malformed:
        throw TransportError(u"%1 from %2 for %3"_s.arg(answer.text, address(), request.fullName()));
    case Answer::Kind::Result:
        break;
    }
    Reply reply{answer.values, nullptr};
    const qsizetype streamCount =
        std::count_if(answer.values.begin(), answer.values.end(),
                      [](const Value &value) { return std::holds_alternative<StreamRef>(value); });
    // Two or more stream references cannot be served, because the data frames follow one answer on
    // the single socket.
    if (streamCount > 1)
        throw TransportError(
            u"the answer of %1 from %2 carries %3 streams; one is the most a call returns"_s.arg(
                request.fullName(), address(), QString::number(streamCount)));
    // The FrameStream reads the stream's data frames from the same socket, which the transport
    // keeps owning.
    if (streamCount == 1) {
        m_streamEnded = std::make_shared<bool>(false);
        reply.stream = std::make_unique<FrameStream>(m_socket.get(), address(), m_settings.idleTimeoutMs,
                                                     m_deadline, m_streamEnded);
    }
    return reply;
}

void TcpTransport::send(const QByteArray &bytes)
{
    // A short write counts as failure, and each successful write is followed by waitForWrites.
    if (m_socket->write(bytes) != bytes.size())
        throw TransportError(u"cannot send to %1: %2"_s.arg(address(), m_socket->errorString()));
    m_sent += bytes.size();
    waitForWrites();
}

// Example: a 150 KiB stream goes as frames of 64, 64 and 22 KiB, then an empty frame. A read may
// also return fewer bytes than the block holds.
void TcpTransport::sendStream(QIODevice &stream)
{
    QByteArray block(kDataFrameBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 count = stream.read(block.data(), block.size());
        if (count < 0)
            throw TransportError(
                u"cannot read the stream to send to %1: %2"_s.arg(address(), stream.errorString()));
        if (count == 0)
            break;
        send(Protocol::frameHeader(quint32(count)).append(block.constData(), count));
    }
    send(Protocol::frameHeader(0));
}

// Keeps what waits to be sent under the buffer size, so a large stream never sits in memory whole.
void TcpTransport::waitForWrites()
{
    const auto sentSoFar = [this] { return m_sent - m_socket->bytesToWrite(); };
    const bool drained = EventWait::until(
        [&] {
            return m_socket->bytesToWrite() <= m_settings.bufferBytes || !isOpen() ||
                   m_deadline.expired(sentSoFar());
        },
        [this] { return m_socket->bytesToWrite(); }, m_settings.idleTimeoutMs);
    if (!isOpen())
        throw TransportError(
            u"the connection to %1 broke while sending: %2"_s.arg(address(), m_socket->errorString()));
    if (m_socket->bytesToWrite() > m_settings.bufferBytes && m_deadline.expired(sentSoFar()))
        throw TransportError(
            u"%1 took too long to take %2 bytes (%3 ms and more)"_s.arg(address()).arg(m_sent).arg(
                m_deadline.callTimeoutMs()));
    if (!drained)
        throw TransportError(u"%1 took nothing for %2 ms"_s.arg(address()).arg(m_settings.idleTimeoutMs));
}

QByteArray TcpTransport::receive(qint64 count)
{
    QByteArray bytes;
    // The reservation is capped at bufferBytes, so a large announced length does not allocate all
    // its memory up front.
    bytes.reserve(std::min<qint64>(count, m_settings.bufferBytes));
    while (bytes.size() < count) {
        const bool arrived = EventWait::until(
            [this] { return m_socket->bytesAvailable() > 0 || !isOpen() || m_deadline.expired(); },
            [this] { return m_socket->bytesAvailable(); }, m_settings.idleTimeoutMs);
        // The deadline is checked even when bytes wait, so a slow but steady answer still ends at
        // the call timeout.
        if (m_socket->bytesAvailable() == 0 || m_deadline.expired()) {
            const QString why =
                m_deadline.expired()
                    ? u"the answer was not complete after %1 ms"_s.arg(m_deadline.callTimeoutMs())
                : arrived ? u"the server closed the connection"_s
                          : u"no answer for %1 ms"_s.arg(m_settings.idleTimeoutMs);
            throw TransportError(u"the answer from %1 broke off after %2 of %3 bytes: %4"_s.arg(address())
                                     .arg(bytes.size())
                                     .arg(count)
                                     .arg(why));
        }
        // Reads no more than the rest of this frame, leaving any following data frames in the
        // socket.
        bytes += m_socket->read(count - bytes.size());
    }
    return bytes;
}

} // namespace remote
