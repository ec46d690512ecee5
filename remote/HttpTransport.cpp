#include "remote/HttpTransport.h"

#include "remote/EventWait.h"
#include "remote/Protocol.h"
#include "remote/ReplyStream.h"
#include "remote/ServerError.h"
#include "remote/TransportError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// QNetworkReply's codes below 100 are failures of the transfer itself; above, HTTP statuses.
bool transferFailed(const QNetworkReply &reply)
{
    return reply.error() != QNetworkReply::NoError &&
           reply.error() < QNetworkReply::ProxyConnectionRefusedError;
}

QString snippet(const QByteArray &body)
{
    constexpr qsizetype kShown = 200;
    const QString text = QString::fromUtf8(body.left(kShown)).simplified();
    return text.isEmpty() ? u"(no body)"_s : text;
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
    QTcpSocket probe;
    probe.connectToHost(m_settings.host, m_settings.port);
    EventWait::until(
        [&] {
            return probe.state() == QAbstractSocket::ConnectedState ||
                   probe.state() == QAbstractSocket::UnconnectedState;
        },
        [] { return 0; }, m_settings.idleTimeoutMs);
    if (probe.state() != QAbstractSocket::ConnectedState)
        throw TransportError(u"cannot connect to %1: %2"_s.arg(address(), probe.errorString()));
    probe.abort();
    m_manager = std::make_unique<QNetworkAccessManager>();
    m_open = true;
}

void HttpTransport::close()
{
    m_manager.reset();
    m_open = false;
}

QUrl HttpTransport::url(const Request &request) const
{
    return QUrl::fromEncoded(address().toUtf8() + Protocol::restPath(m_settings.context, request),
                             QUrl::StrictMode);
}

Reply HttpTransport::call(const Request &request, const QList<QIODevice *> &streams)
{
    if (!m_open)
        throw TransportError(u"the connection to %1 is not open"_s.arg(address()));
    const QUrl target = url(request);
    const QString where = target.toDisplayString();
    QNetworkRequest httpRequest(target);
    httpRequest.setTransferTimeout(m_settings.idleTimeoutMs);
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply;
    if (request.carriesStream()) {
        httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, u"application/octet-stream"_s);
        QIODevice *body = streams.value(0);
        reply.reset(body ? m_manager->post(httpRequest, body) : m_manager->post(httpRequest, QByteArray()));
    } else {
        reply.reset(m_manager->get(httpRequest));
    }
    reply->setReadBufferSize(m_settings.bufferBytes);

    waitForHead(*reply, where);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200 && reply->rawHeader("Content-Type").startsWith("application/octet-stream"))
        return Reply{{StreamRef{0}},
                     std::make_unique<ReplyStream>(reply.release(), where, m_settings.idleTimeoutMs)};

    const QByteArray body = readBody(*reply, where);
    const Answer answer = Protocol::decodeAnswer(body);
    if (answer.kind == Answer::Kind::ServerError)
        throw ServerError(answer.text);
    if (status != 200)
        throw TransportError(u"%1 answered HTTP %2: %3"_s.arg(where).arg(status).arg(snippet(body)));
    if (answer.kind == Answer::Kind::Malformed)
        throw TransportError(u"%1 from %2"_s.arg(answer.text, where));
    return Reply{answer.values, nullptr};
}

void HttpTransport::waitForHead(QNetworkReply &reply, const QString &where) const
{
    const auto headArrived = [&] {
        return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || reply.isFinished();
    };
    EventWait::until(
        headArrived, [&] { return reply.bytesAvailable(); }, m_settings.idleTimeoutMs);
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        const QString why =
            reply.isFinished() ? reply.errorString() : u"no answer for %1 ms"_s.arg(m_settings.idleTimeoutMs);
        reply.abort();
        throw TransportError(u"cannot call %1: %2"_s.arg(where, why));
    }
}

// The whole body of a JSON answer, read as it arrives so that the read buffer never stalls it.
QByteArray HttpTransport::readBody(QNetworkReply &reply, const QString &where) const
{
    QByteArray body;
    for (;;) {
        EventWait::until([&] { return reply.bytesAvailable() > 0 || reply.isFinished(); },
                         [&] { return reply.bytesAvailable(); }, m_settings.idleTimeoutMs);
        if (reply.bytesAvailable() > 0) {
            body += reply.readAll();
            if (body.size() > qsizetype(Protocol::kMaxMessageFrame)) {
                reply.abort();
                throw TransportError(u"the answer from %1 is larger than an answer may be"_s.arg(where));
            }
            continue;
        }
        if (!reply.isFinished()) {
            reply.abort();
            throw TransportError(u"the answer from %1 stopped for %2 ms after %3 bytes"_s.arg(where)
                                     .arg(m_settings.idleTimeoutMs)
                                     .arg(body.size()));
        }
        if (transferFailed(reply))
            throw TransportError(u"the answer from %1 broke off after %2 bytes: %3"_s.arg(where)
                                     .arg(body.size())
                                     .arg(reply.errorString()));
        // The network layer takes a connection closed early for the end of the body.
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && body.size() < length.toLongLong())
            throw TransportError(
                u"the answer from %1 broke off after %2 of the %3 bytes announced"_s.arg(where)
                    .arg(body.size())
                    .arg(length.toLongLong()));
        return body;
    }
}

} // namespace remote
