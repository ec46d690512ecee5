/*
 * Answers remote method calls against the project store on two loopback listeners, one for a
 * framed TCP format and one for HTTP paths under kContext. Each connection has a Session in
 * m_sessions: readyRead appends to its buffer, and serve takes complete requests out one at a time
 * through serveTcp, which first needs the greeting, or through serveHttp. Both pass the request to
 * m_methods.call. They write the MethodAnswer inline, or mark the session busy while a StreamPump
 * sends the stream file; the pump's end calls finish to resume serving. The settings from faults()
 * change answers along the way.
 */
#include "tools/norvex-sim/RemoteMethodServer.h"

#include "tools/norvex-sim/StreamPump.h"

#include "remote/Protocol.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;
using remote::Protocol;

const QString RemoteMethodServer::kContext = u"datasnap/"_s;

namespace {

// A request head larger than this is no call.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

QByteArray statusLine(int status)
{
    switch (status) {
    case 200:
        return "HTTP/1.1 200 OK\r\n";
    case 401:
        return "HTTP/1.1 401 Unauthorized\r\n";
    case 404:
        return "HTTP/1.1 404 Not Found\r\n";
    default:
        return "HTTP/1.1 500 Internal Server Error\r\n";
    }
}

// extra: further header lines, each ended by CRLF.
QByteArray head(int status, const QByteArray &type, qint64 length, bool keepAlive,
                const QByteArray &extra = {})
{
    // For head(200, "application/json", 12, true) this gives the status line, "Content-Type:
    // application/json", "Content-Length: 12" and the blank line. keepAlive false adds
    // "Connection: close", and an empty type drops the Content-Type line, as rawType "" asks.
    return statusLine(status) + (type.isEmpty() ? QByteArray() : "Content-Type: " + type + "\r\n") +
           "Content-Length: " + QByteArray::number(length) +
           (keepAlive ? "\r\n" : "\r\nConnection: close\r\n") + extra + "\r\n";
}

// A stream input in its JSON form, an array of byte values; empty when the body is not one.
std::optional<QByteArray> jsonStream(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    QByteArray bytes;
    for (const QJsonValue &element : document.array()) {
        const double value = element.toDouble(-1);
        // One element that is not a whole number in 0..255, such as 1.5, 256 or "a", refuses the
        // whole body; [1, 2, 255] gives three bytes and [] an empty stream.
        if (!element.isDouble() || value < 0 || value > 255 || value != int(value))
            return std::nullopt;
        bytes.append(char(int(value)));
    }
    return bytes;
}

QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // The header name is compared lowercased, so callers pass it in lowercase. The first
        // matching line wins, and an absent header gives an empty value.
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

RemoteMethodServer::RemoteMethodServer(ProjectStore &store, QObject *parent)
    : QObject(parent), m_methods(store), m_tcp(new QTcpServer(this)), m_http(new QTcpServer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, [this] { accept(m_tcp, false); });
    connect(m_http, &QTcpServer::newConnection, this, [this] { accept(m_http, true); });
}

RemoteMethodServer::~RemoteMethodServer() = default;

bool RemoteMethodServer::listen(std::uint16_t tcpPort, std::uint16_t httpPort)
{
    return m_tcp->listen(QHostAddress::LocalHost, tcpPort) &&
           m_http->listen(QHostAddress::LocalHost, httpPort);
}

std::uint16_t RemoteMethodServer::tcpPort() const
{
    return m_tcp->serverPort();
}

std::uint16_t RemoteMethodServer::httpPort() const
{
    return m_http->serverPort();
}

void RemoteMethodServer::accept(QTcpServer *server, bool http)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        m_sessions.insert(socket, Session{http, false, {}, false});
        if (!http)
            ++m_tcpConnections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Bytes are kept even while an answer is streaming; serve then returns at once, and
            // finish picks them up.
            m_sessions[socket].buffer += socket->readAll();
            serve(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sessions.remove(socket);
            socket->deleteLater();
        });
    }
}

// Serves every complete request in the buffer, one at a time: a streamed answer holds back the next.
void RemoteMethodServer::serve(QTcpSocket *socket)
{
    for (;;) {
        const auto found = m_sessions.find(socket);
        // The lookup is repeated on each turn, and a busy session waits for its streamed answer to
        // end.
        if (found == m_sessions.end() || found->busy)
            return;
        // False means the buffer holds no complete request yet or the connection was cut.
        if (!(found->http ? serveHttp(socket, *found) : serveTcp(socket, *found)))
            return;
    }
}

// The next request of the connection is served from the event loop, never from inside the answer
// that ended.
void RemoteMethodServer::finish(QTcpSocket *socket)
{
    // The timer is tied to the socket, so it never fires for a deleted one.
    QTimer::singleShot(0, socket, [this, socket] {
        const auto found = m_sessions.find(socket);
        if (found == m_sessions.end())
            return;
        found->busy = false;
        serve(socket);
    });
}

bool RemoteMethodServer::serveHttp(QTcpSocket *socket, Session &session)
{
    const qsizetype headEnd = session.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // Only an unfinished head is limited; a complete one of any size is served.
        if (session.buffer.size() > kMaxHeadBytes)
            socket->abort();
        return false;
    }
    const QList<QByteArray> lines = session.buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const qint64 length = headerValue(lines, "content-length").toLongLong();
    // Without Content-Length the body is empty; otherwise the request waits until all its bytes
    // have come.
    if (session.buffer.size() < headEnd + 4 + length)
        return false;
    const QByteArray body = session.buffer.mid(headEnd + 4, length);
    // Only this request's bytes are removed, so a pipelined next request stays for the loop in
    // serve.
    session.buffer.remove(0, headEnd + 4 + length);
    // Only "Connection: close" ends the connection after the answer; no header, or any other
    // value, keeps it open.
    const bool keepAlive = headerValue(lines, "connection").toLower() != "close";
    const QByteArray path = requestLine.value(1);
    m_httpPaths.append(QString::fromLatin1(path));

    auto parsed = Protocol::parseRestPath(path, kContext);
    // A path the protocol cannot parse is answered 404 with a JSON error and calls no method,
    // though it is still listed in m_httpPaths.
    if (const auto *problem = std::get_if<QString>(&parsed)) {
        const QByteArray error = Protocol::errorMessage(*problem);
        socket->write(head(404, "application/json", error.size(), keepAlive) + error);
        return true;
    }
    const remote::Request request = std::get<remote::Request>(std::move(parsed));
    emit message(u"HTTP %1 %2"_s.arg(QString::fromLatin1(requestLine.value(0)), request.methodName));
    // Authentication is checked before sessions and the call, so a refused request runs no method.
    if (!signedIn(headerValue(lines, "authorization"))) {
        const QByteArray page = "Unauthorized";
        socket->write(head(401, "text/plain", page.size(), keepAlive,
                           "WWW-Authenticate: Basic realm=\"norvex-sim\"\r\n") +
                      page);
        return true;
    }
    QByteArray sessionHeader;
    if (faults().sessions) {
        const QByteArray pragma = headerValue(lines, "pragma");
        const QByteArray current = QByteArray::number(faults().sessionEpoch) + '-';
        if (pragma.startsWith("dssession=") && !pragma.mid(10).startsWith(current)) {
            const QByteArray error = Protocol::errorMessage(u"Session has expired"_s);
            socket->write(head(500, "application/json", error.size(), keepAlive) + error);
            return true;
        }
        if (!pragma.startsWith("dssession="))
            sessionHeader = "Pragma: dssession=" + current + QByteArray::number(++m_sessionsStarted) +
                            ",dssessionexpires=1200000\r\n";
    }
    QByteArray input = body;
    // Only calls that carry a stream take the JSON form; their body must then be a byte array, or
    // the call is refused without running.
    if (request.carriesStream() && faults().jsonInputs) {
        const auto bytes = jsonStream(body);
        if (!bytes) {
            const QByteArray error =
                Protocol::errorMessage(u"the stream input is no JSON array of byte values"_s);
            socket->write(head(500, "application/json", error.size(), keepAlive, sessionHeader) + error);
            return true;
        }
        input = *bytes;
    }
    if (const auto given = faults().answers.find(request.methodName); given != faults().answers.end()) {
        // The method still runs, so its effects on the store happen, but its answer is replaced by
        // the given bytes, sent as they are.
        m_methods.call(request, input);
        socket->write(head(200, "application/json", given->size(), keepAlive, sessionHeader) + *given);
        return true;
    }
    answerHttp(socket, m_methods.call(request, input), keepAlive, sessionHeader);
    return true;
}

bool RemoteMethodServer::signedIn(const QByteArray &authorization) const
{
    if (faults().authUser.isEmpty())
        return true;
    // For user "u" and password "p" the header must be exactly "Basic dTpw".
    return authorization == "Basic " + (faults().authUser + u':' + faults().authPassword).toUtf8().toBase64();
}

void RemoteMethodServer::answerHttp(QTcpSocket *socket, const MethodAnswer &answer, bool keepAlive,
                                    const QByteArray &extra)
{
    if (answer.error) {
        const QByteArray error = Protocol::errorMessage(*answer.error);
        socket->write(head(500, "application/json", error.size(), keepAlive, extra) + error);
        return;
    }
    if (answer.streamFile && !faults().byteArrays) {
        // Busy is set before the pump starts, so requests already buffered wait for the stream to
        // end.
        m_sessions[socket].busy = true;
        // The head promises the whole file's size, also when cutOff makes the pump stop half-way.
        socket->write(head(200, faults().rawType, QFile(*answer.streamFile).size(), keepAlive, extra));
        auto *pump =
            new StreamPump(socket, *answer.streamFile, {false, faults().cutOff, faults().slowBlockMs},
                           [this, socket] { finish(socket); });
        pump->start();
        return;
    }
    const QByteArray result = Protocol::resultMessage(inlineStream(answer));
    socket->write(head(200, "application/json", result.size(), keepAlive, extra) + result);
    if (!keepAlive)
        socket->disconnectFromHost();
}

// The answer's values with the stream's bytes in place of its reference.
QList<remote::Value> RemoteMethodServer::inlineStream(const MethodAnswer &answer) const
{
    QList<remote::Value> values = answer.values;
    if (!answer.streamFile)
        return values;
    QFile file(*answer.streamFile);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Every StreamRef value takes the file's bytes. An unreadable file gives an empty array, and
    // cutOff keeps the first half, 5 of 10 bytes.
    for (remote::Value &value : values) {
        if (std::holds_alternative<remote::StreamRef>(value))
            value = faults().cutOff ? bytes.left(bytes.size() / 2) : bytes;
    }
    return values;
}

// A TCP connection opens with the client's greeting, which is answered with ours; a client that
// starts otherwise does not speak this format and is cut off.
bool RemoteMethodServer::greetTcp(QTcpSocket *socket, Session &session)
{
    // The greeting is one frame: a header giving the length, then that many bytes, at most
    // kMaxGreetingFrame.
    if (session.buffer.size() < Protocol::kFrameHeaderSize)
        return false;
    const quint32 length = Protocol::frameLength(session.buffer);
    if (length > Protocol::kMaxGreetingFrame) {
        socket->abort();
        return false;
    }
    if (session.buffer.size() < Protocol::kFrameHeaderSize + qsizetype(length))
        return false;
    if (!Protocol::isGreeting(QByteArrayView(session.buffer).sliced(Protocol::kFrameHeaderSize, length))) {
        socket->abort();
        return false;
    }
    session.buffer.remove(0, Protocol::kFrameHeaderSize + length);
    session.greeted = true;
    // Returning true lets serve go on with any call frames already buffered behind the greeting.
    socket->write(Protocol::greetingFrame());
    return true;
}

bool RemoteMethodServer::serveTcp(QTcpSocket *socket, Session &session)
{
    if (!session.greeted)
        return greetTcp(socket, session);
    const QByteArray &buffer = session.buffer;
    if (buffer.size() < Protocol::kFrameHeaderSize)
        return false;
    const quint32 length = Protocol::frameLength(buffer);
    // An oversized length aborts at once instead of waiting for that many bytes.
    if (length > Protocol::kMaxMessageFrame) {
        socket->abort();
        return false;
    }
    qint64 end = Protocol::kFrameHeaderSize + qint64(length);
    if (buffer.size() < end)
        return false;
    auto parsed =
        Protocol::parseExecuteMessage(QByteArrayView(buffer).sliced(Protocol::kFrameHeaderSize, length));
    QByteArray body;
    if (const auto *request = std::get_if<remote::Request>(&parsed); request && request->carriesStream()) {
        // The stream's data frames follow the message, ended by an empty frame.
        for (;;) {
            // Nothing is removed until the ending empty frame has come, so an incomplete stream is
            // parsed again from the start on the next read; frames of 3, 2 and 0 bytes give a body
            // of 5.
            if (buffer.size() < end + Protocol::kFrameHeaderSize)
                return false;
            const quint32 frame = Protocol::frameLength(QByteArrayView(buffer).sliced(end));
            end += Protocol::kFrameHeaderSize;
            if (frame == 0)
                break;
            if (buffer.size() < end + frame)
                return false;
            body += QByteArrayView(buffer).sliced(end, frame);
            end += frame;
        }
    }
    // The message and its data frames leave the buffer together.
    session.buffer.remove(0, end);
    if (const auto *problem = std::get_if<QString>(&parsed)) {
        // A message that cannot be parsed is answered with an error frame, and the connection
        // stays open.
        const QByteArray error = Protocol::errorMessage(*problem);
        socket->write(Protocol::frameHeader(quint32(error.size())) + error);
        return true;
    }
    const remote::Request request = std::get<remote::Request>(std::move(parsed));
    emit message(u"TCP %1"_s.arg(request.methodName));
    if (const auto given = faults().answers.find(request.methodName); given != faults().answers.end()) {
        // As over HTTP, the method runs for its effects and the given bytes answer in one frame.
        m_methods.call(request, body);
        socket->write(Protocol::frameHeader(quint32(given->size())) + *given);
        return true;
    }
    answerTcp(socket, m_methods.call(request, body));
    return true;
}

void RemoteMethodServer::answerTcp(QTcpSocket *socket, const MethodAnswer &answer)
{
    const bool pumped = answer.streamFile && !faults().byteArrays;
    // A pumped stream answers first with the values as they are, reference included, and the pump
    // then sends the file's data; with byteArrays the bytes go inline instead.
    const QByteArray message = answer.error ? Protocol::errorMessage(*answer.error)
                               : pumped     ? Protocol::resultMessage(answer.values)
                                            : Protocol::resultMessage(inlineStream(answer));
    socket->write(Protocol::frameHeader(quint32(message.size())) + message);
    if (!pumped || answer.error)
        return;
    m_sessions[socket].busy = true;
    auto *pump = new StreamPump(socket, *answer.streamFile, {true, faults().cutOff, faults().slowBlockMs},
                                [this, socket] { finish(socket); });
    pump->start();
}
