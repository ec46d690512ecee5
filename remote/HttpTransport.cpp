#include "remote/HttpTransport.h"

#include "remote/HttpBody.h"
#include "remote/JsonByteStream.h"
#include "remote/Protocol.h"
#include "remote/ServerError.h"
#include "remote/SocketWait.h"
#include "remote/TransportError.h"

#include "platform/core/EventWait.h"
#include "platform/core/Logger.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// A head longer than this is no answer of this protocol.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// A JSON answer is read whole, so it may not be longer than this; a stream in its JSON form is
// decoded as it comes and may be longer.
constexpr qint64 kMaxJsonAnswerBytes = 16 * 1024 * 1024;
// The longest stream result taken, raw; its JSON form may take four bytes for each.
constexpr qint64 kMaxStreamBytes = qint64(2) * 1024 * 1024 * 1024;
// The server's texts in messages are cut here, and so are the first bytes of an answer shown.
constexpr qsizetype kMaxServerText = 1000;
constexpr qsizetype kShownBytes = 200;
// Blocks of a request body.
constexpr qint64 kSendBlock = 64 * 1024;

// The server answered, and said no: an error object or a status of failure. Such an answer to a
// stream input in one form may mean that the server takes only the other.
class RefusalError : public TransportError
{
public:
    RefusalError(const QString &message, int status) : TransportError(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

QString cut(const QString &text)
{
    return text.size() <= kMaxServerText ? text : text.left(kMaxServerText) + u"... (cut)"_s;
}

// The first bytes of an answer as text that a terminal shows as it is: controls and bytes that are
// no UTF-8 escaped.
QString firstBytes(const QByteArray &body)
{
    if (body.isEmpty())
        return u"(no body)"_s;
    QString shown;
    const QString text = QString::fromUtf8(body.left(kShownBytes));
    for (const QChar c : text) {
        if (c == u'\n')
            shown += u"\\n"_s;
        else if (c == u'\r')
            shown += u"\\r"_s;
        else if (c == u'\\')
            shown += u"\\\\"_s;
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                 c == QChar::ReplacementCharacter)
            shown += u"\\x%1"_s.arg(int(c.unicode()), 2, 16, QChar(u'0'));
        else
            shown += c;
    }
    return body.size() > kShownBytes ? shown + u"..."_s : shown;
}

QString contentType(const HttpResponseHead &head)
{
    const QByteArray type = head.field("content-type");
    return type.isEmpty() ? u"no content type"_s : firstBytes(type.left(100));
}

bool isJsonType(const HttpResponseHead &head)
{
    const QByteArray type = head.field("content-type").toLower();
    return type.startsWith("application/json") || type.startsWith("text/json");
}

// An answer whose first bytes are JSON of this protocol, whatever its content type says.
bool looksLikeAnswer(QByteArrayView prefix)
{
    const QByteArray text = prefix.toByteArray().trimmed();
    if (!text.startsWith('{'))
        return false;
    const QByteArray rest = text.mid(1).trimmed();
    return rest.startsWith("\"result\"") || rest.startsWith("\"error\"") || rest.isEmpty();
}

bool sessionExpired(const QString &message)
{
    return message.contains(u"session"_s, Qt::CaseInsensitive) &&
           message.contains(u"expire"_s, Qt::CaseInsensitive);
}

// Whether the server turned down the form of a stream input rather than the call: a status that
// says the request was malformed or of a type it does not take, or an error of its own that speaks
// of JSON (the body it expected). Any other failure ends the call as it is.
bool refusesTheForm(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerError &refusal) {
        return refusal.message().contains(u"json"_s, Qt::CaseInsensitive);
    } catch (const RefusalError &refusal) {
        return refusal.status() == 400 || refusal.status() == 415 || refusal.status() == 422;
    } catch (...) {
        return false;
    }
}

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return Error::describe(failure);
    }
}

// The length of a stream input's body in the form: the raw bytes or "[b0,b1,...]". Reads the
// device once and puts it back where it was; -1 when it cannot be put back.
qint64 bodyLength(QIODevice &input, bool json)
{
    if (input.isSequential())
        return -1;
    const qint64 start = input.pos();
    if (!json)
        return input.size() - start;
    qint64 length = 2;
    qint64 count = 0;
    char block[kSendBlock];
    for (qint64 got = 0; (got = input.read(block, sizeof block)) > 0;) {
        count += got;
        for (qint64 i = 0; i < got; ++i) {
            const auto byte = static_cast<unsigned char>(block[i]);
            length += byte >= 100 ? 3 : byte >= 10 ? 2 : 1;
        }
    }
    if (!input.seek(start))
        return -1;
    return length + std::max<qint64>(count - 1, 0);
}

QByteArray jsonBytes(const char *data, qint64 count, bool first)
{
    QByteArray text;
    text.reserve(count * 4);
    for (qint64 i = 0; i < count; ++i) {
        if (!first || i > 0)
            text += ',';
        text += QByteArray::number(static_cast<unsigned char>(data[i]));
    }
    return text;
}

} // namespace

HttpTransport::HttpTransport(TransportSettings settings) : m_settings(std::move(settings)) {}

HttpTransport::~HttpTransport() = default;

QString HttpTransport::address() const
{
    QUrl base;
    base.setScheme(u"http"_s);
    base.setHost(m_settings.host);
    base.setPort(m_settings.port);
    return base.toDisplayString();
}

void HttpTransport::open()
{
    if (m_open)
        return;
    connectSocket();
    m_open = true;
}

void HttpTransport::close()
{
    m_socket.reset();
    m_open = false;
    m_sessionId.reset();
}

void HttpTransport::connectSocket()
{
    auto socket = SocketWait::connectTo(m_settings, address());
    // A body still handed out reads from the old socket, which is gone: its reads fail.
    m_socket = std::move(socket);
    m_socketUsed = false;
    m_socketReusable = true;
}

Reply HttpTransport::call(const Request &request, const QList<QIODevice *> &streams)
{
    if (!m_open)
        throw TransportError(u"the connection to %1 is not open"_s.arg(address()));
    QIODevice *input = request.carriesStream() ? streams.value(0) : nullptr;
    if (!input)
        return callInForm(request, nullptr, InputForm::Unknown);
    if (m_inputForm != InputForm::Unknown)
        return callInForm(request, input, m_inputForm);

    // The first stream input of the connection finds the form the server takes: the raw body
    // first, as a server that takes only JSON refuses it rather than storing something else.
    const qint64 start = input->isSequential() ? -1 : input->pos();
    std::exception_ptr rawFailure;
    try {
        Reply reply = callInForm(request, input, InputForm::Raw);
        m_inputForm = InputForm::Raw;
        Logger::Send(u"HTTP: %1 takes stream inputs as the raw body"_s.arg(address()));
        return reply;
    } catch (const Error &) {
        rawFailure = std::current_exception();
    }
    if (!refusesTheForm(rawFailure) || start < 0 || !input->seek(start))
        std::rethrow_exception(rawFailure);
    try {
        Reply reply = callInForm(request, input, InputForm::Json);
        m_inputForm = InputForm::Json;
        Logger::Send(u"HTTP: %1 takes stream inputs as JSON byte arrays"_s.arg(address()));
        return reply;
    } catch (const Error &jsonFailure) {
        throw TransportError(
            u"%1: the server refused the stream both as the raw body (%2) and as a JSON "
            u"byte array (%3)"_s.arg(request.fullName(), messageOf(rawFailure), jsonFailure.message()));
    }
}

// One call; when the server says that the session it was given has expired, once more in a new one.
Reply HttpTransport::callInForm(const Request &request, QIODevice *input, InputForm form)
{
    const qint64 start = input && !input->isSequential() ? input->pos() : -1;
    const bool hadSession = m_sessionId.has_value();
    try {
        return exchange(request, input, form);
    } catch (const ServerError &error) {
        if (!hadSession || !sessionExpired(error.message()) || (input && (start < 0 || !input->seek(start))))
            throw;
        Logger::Send(u"HTTP: the session at %1 expired; calling %2 again in a new one"_s.arg(
            address(), request.fullName()));
        m_sessionId.reset();
        return exchange(request, input, form);
    }
}

Reply HttpTransport::exchange(const Request &request, QIODevice *input, InputForm form)
{
    const QByteArray path = Protocol::restPath(m_settings.context, request);
    const QString what = u"%1 at %2"_s.arg(request.fullName(), address());
    // A stream handed out earlier and not read to its end holds the connection: take a new one.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || !m_socketReusable ||
        (m_lastBody && !m_lastBody->isComplete()))
        connectSocket();

    // A kept-alive connection that the server closed while idle takes a call without a stream input
    // once more on a new one: nothing was asked of it yet. A stream input is never sent twice.
    for (int attempt = 0;; ++attempt) {
        const bool reused = m_socketUsed;
        m_socketUsed = true;
        m_requestCut = false;
        const qint64 length = input ? bodyLength(*input, form == InputForm::Json) : 0;
        if (input && length < 0)
            throw TransportError(u"%1: the stream to send cannot be measured"_s.arg(what));
        CallDeadline deadline(m_settings.idleTimeoutMs);
        m_socket->write(requestHead(request, path, length, form));
        if (input)
            sendBody(*input, form, what);
        else
            SocketWait::forWritten(m_socket.get(), 0, deadline, m_settings.idleTimeoutMs);
        bool nothingCame = false;
        try {
            const HttpResponseHead head = readHead(what, nothingCame);
            return readAnswer(request, head, what);
        } catch (const TransportError &error) {
            if (nothingCame && input)
                throw TransportError(error.message() +
                                     u"; the stream is not sent again, as the server may have stored it"_s);
            if (!nothingCame || !reused || attempt > 0)
                throw;
        }
        connectSocket();
    }
}

QByteArray HttpTransport::requestHead(const Request &request, const QByteArray &path, qint64 bodyLength,
                                      InputForm form) const
{
    // An IPv6 address goes in brackets, as in a URL.
    const QByteArray host = m_settings.host.contains(u':') ? '[' + m_settings.host.toLatin1() + ']'
                                                           : QUrl::toAce(m_settings.host);
    QByteArray head = (request.carriesStream() ? "POST " : "GET ") + path + " HTTP/1.1\r\nHost: " + host +
                      ':' + QByteArray::number(m_settings.port) + "\r\nConnection: keep-alive\r\n";
    if (!m_settings.user.isEmpty())
        head += "Authorization: Basic " + (m_settings.user + u':' + m_settings.password).toUtf8().toBase64() +
                "\r\n";
    if (m_sessionId)
        head += "Pragma: dssession=" + *m_sessionId + "\r\n";
    if (request.carriesStream()) {
        head += form == InputForm::Json ? "Content-Type: application/json\r\n"
                                        : "Content-Type: application/octet-stream\r\n";
        head += "Content-Length: " + QByteArray::number(bodyLength) + "\r\n";
    }
    return head + "\r\n";
}

void HttpTransport::sendBody(QIODevice &input, InputForm form, const QString &what)
{
    const bool json = form == InputForm::Json;
    CallDeadline deadline(m_settings.idleTimeoutMs);
    char block[kSendBlock];
    bool first = true;
    if (json)
        m_socket->write("[");
    for (;;) {
        const qint64 got = input.read(block, sizeof block);
        if (got < 0)
            throw TransportError(u"%1: cannot read the stream to send: %2"_s.arg(what, input.errorString()));
        if (got == 0)
            break;
        m_socket->write(json ? jsonBytes(block, got, first) : QByteArray(block, got));
        first = false;
        // A server that answers before it took the whole body (a refusal) is heard below.
        if (SocketWait::forWritten(m_socket.get(), m_settings.bufferBytes, deadline,
                                   m_settings.idleTimeoutMs) != SocketWait::Outcome::Ready ||
            m_socket->bytesAvailable() > 0) {
            m_requestCut = true;
            return;
        }
    }
    if (json)
        m_socket->write("]");
    SocketWait::forWritten(m_socket.get(), 0, deadline, m_settings.idleTimeoutMs);
}

HttpResponseHead HttpTransport::readHead(const QString &what, bool &nothingCame)
{
    CallDeadline deadline(m_settings.idleTimeoutMs);
    QByteArray bytes;
    for (;;) {
        while (m_socket->bytesAvailable() > 0) {
            char c = 0;
            if (!m_socket->getChar(&c))
                break;
            bytes += c;
            if (bytes.endsWith("\r\n\r\n") || bytes.endsWith("\n\n")) {
                bytes.chop(bytes.endsWith("\r\n\r\n") ? 4 : 2);
                auto parsed = HttpResponseHead::parse(bytes);
                if (const auto *problem = std::get_if<QString>(&parsed))
                    throw TransportError(u"%1: %2: %3"_s.arg(what, *problem, firstBytes(bytes)));
                HttpResponseHead head = std::get<HttpResponseHead>(std::move(parsed));
                // An interim answer (100 Continue) comes before the real one.
                if (head.status >= 100 && head.status < 200) {
                    bytes.clear();
                    continue;
                }
                return head;
            }
            if (bytes.size() >= kMaxHeadBytes)
                throw TransportError(
                    u"%1: the answer's head is longer than %2 bytes"_s.arg(what).arg(kMaxHeadBytes));
        }
        const SocketWait::Outcome outcome =
            SocketWait::forData(m_socket.get(), deadline, m_settings.idleTimeoutMs);
        if (outcome == SocketWait::Outcome::Ready)
            continue;
        nothingCame = bytes.isEmpty();
        if (outcome == SocketWait::Outcome::Closed) {
            m_socketReusable = false;
            throw TransportError(
                bytes.isEmpty()
                    ? u"%1: the server closed the connection without answering"_s.arg(what)
                    : u"%1: the server closed the connection in the middle of the answer's head"_s.arg(what));
        }
        m_socketReusable = false;
        throw TransportError(u"%1: no answer: %2"_s.arg(
            what, SocketWait::describe(outcome, deadline, m_settings.idleTimeoutMs)));
    }
}

Reply HttpTransport::readAnswer(const Request &request, const HttpResponseHead &head, const QString &what)
{
    if (const auto session = head.sessionId())
        m_sessionId = *session;
    m_socketReusable =
        head.keepAlive() && head.framing != HttpResponseHead::Framing::UntilClose && !m_requestCut;
    const bool stream = request.streamResult && head.status == 200;
    const qint64 limit = stream ? 4 * kMaxStreamBytes + 64 : kMaxJsonAnswerBytes;
    auto body = std::make_unique<HttpBody>(m_socket.get(), head, limit, what, m_settings.idleTimeoutMs);
    m_lastBody = body.get();
    // A JSON answer ends where its syntax does; a raw stream without a length is refused below.
    body->setCloseEnds(true);

    if (head.status != 200)
        refuse(head, *body, what);
    const QByteArray prefix = body->peek(64);
    if (stream && !isJsonType(head) && !looksLikeAnswer(prefix)) {
        if (head.framing == HttpResponseHead::Framing::UntilClose)
            throw TransportError(u"%1: the server sent the stream without a length and not in chunks, so its "
                                 u"end could not be told from a transfer cut short"_s.arg(what));
        if (head.framing == HttpResponseHead::Framing::Length && head.length > kMaxStreamBytes)
            throw TransportError(u"%1: the stream of %2 bytes is larger than the %3 bytes taken"_s.arg(what)
                                     .arg(head.length)
                                     .arg(kMaxStreamBytes));
        return Reply{{StreamRef{0}}, std::move(body)};
    }
    if (stream && JsonByteStream::startsByteArrayAnswer(prefix))
        return Reply{{StreamRef{0}}, std::make_unique<JsonByteStream>(std::move(body), request.fullName())};

    const qint64 announced = head.framing == HttpResponseHead::Framing::Length ? head.length : 0;
    if (announced > kMaxJsonAnswerBytes)
        throw TransportError(
            u"%1: the answer of %2 bytes is larger than the %3 bytes an answer may be"_s.arg(what)
                .arg(announced)
                .arg(kMaxJsonAnswerBytes));
    const auto whole = body->readWhole();
    if (!whole)
        throw TransportError(u"%1: %2"_s.arg(what, body->errorString()));
    const remote::Answer answer = Protocol::decodeAnswer(*whole);
    if (answer.kind == remote::Answer::Kind::ServerError)
        throw ServerError(cut(answer.text));
    if (answer.kind == remote::Answer::Kind::Malformed)
        throw TransportError(u"%1: the answer is %2 (HTTP 200, %3; %4): %5"_s.arg(
            what,
            request.streamResult ? u"neither a raw stream nor the protocol's JSON"_s
                                 : u"not the protocol's JSON"_s,
            contentType(head), answer.text, firstBytes(*whole)));
    return Reply{answer.values, nullptr};
}

// An answer with another status than 200: the server's error text when it sent one, or what the
// status says with the first bytes of what came.
void HttpTransport::refuse(const HttpResponseHead &head, HttpBody &body, const QString &what)
{
    // An error object of any sensible length is read whole; of a page, the beginning is enough.
    const bool small =
        head.framing == HttpResponseHead::Framing::Length && head.length <= kMaxJsonAnswerBytes;
    const QByteArray shown = body.peek(small ? head.length : kMaxHeadBytes);
    QString serverText;
    if (body.isComplete()) {
        const remote::Answer answer = Protocol::decodeAnswer(shown);
        if (answer.kind == remote::Answer::Kind::ServerError)
            serverText = cut(answer.text);
    } else {
        // The rest of a long error page is of no use; the connection cannot carry on after it.
        m_socketReusable = false;
    }
    const QString status = u"HTTP %1 %2"_s.arg(head.status).arg(firstBytes(head.reason.left(100)));
    if (head.status == 401) {
        throw TransportError(
            m_settings.user.isEmpty()
                ? u"%1: the server wants a user name and password (%2); set DSAuthUser and DSAuthPassword in "
                  u"the \"DataSnap\" section of nxs.ini"_s.arg(what,
                                                               serverText.isEmpty() ? status : serverText)
                : u"%1: the server refused the user name \"%2\" and its password (%3); check DSAuthUser and "
                  u"DSAuthPassword in the \"DataSnap\" section of nxs.ini"_s.arg(
                      what, cut(m_settings.user), serverText.isEmpty() ? status : serverText));
    }
    if (head.status >= 300 && head.status < 400)
        throw TransportError(
            u"%1: the server redirects the call (%2) to %3; point HTTPHost and HTTPPort in "
            u"nxs.ini at the server itself"_s.arg(what, status, firstBytes(head.field("location"))));
    if (!serverText.isEmpty())
        throw ServerError(serverText);
    throw RefusalError(
        u"%1: the server answered %2 (%3): %4"_s.arg(what, status, contentType(head), firstBytes(shown)),
        head.status);
}

} // namespace remote
