/*
 * Serves the update description over a small HTTP exchange on loopback. Each socket's bytes
 * collect in m_pending until the head ends with an empty line. The path from the request line is
 * then recorded, announced through message and answered after m_delayMs by a timer tied to the
 * socket, so a socket gone by then gets no answer. Each connection carries one reply and is then
 * closed.
 */
#include "tools/norvex-sim/ReleaseServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

const QString ReleaseServer::kApplication = u"NXSXEServerMessages"_s;

namespace {

const QString kDescriptionPath = u"/Software/Update.ini"_s;
// A request head larger than this is no request of the update check.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;

QByteArray reason(int status)
{
    // Unknown statuses get the phrase "Status", so setStatus(418) sends "HTTP/1.1 418 Status".
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

ReleaseServer::ReleaseServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // A request that is still collecting when the client leaves is dropped with it.
                m_pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

ReleaseServer::~ReleaseServer() = default;

bool ReleaseServer::listen(std::uint16_t port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

std::uint16_t ReleaseServer::port() const
{
    return m_server->serverPort();
}

QString ReleaseServer::address() const
{
    return u"http://127.0.0.1:%1"_s.arg(port());
}

void ReleaseServer::setRelease(const QString &release, const QString &windowsFile, const QString &macFile)
{
    m_release = release;
    m_windowsFile = windowsFile;
    m_macFile = macFile;
    // Dropping the fixed body means that whichever of setRelease and setBody was called last
    // decides what is served.
    m_body.reset();
}

QByteArray ReleaseServer::body() const
{
    if (m_body)
        return *m_body;
    // With release "2" and files "a.exe" and "b.dmg" this gives
    // "[NXSXEServerMessages]\r\nREL=2\r\nDLFW=a.exe\r\nDLFM=b.dmg\r\n".
    QString text = u'[' + kApplication + u"]\r\n"_s;
    if (!m_release.isEmpty())
        text += u"REL="_s + m_release + u"\r\n"_s;
    text += u"DLFW="_s + m_windowsFile + u"\r\nDLFM="_s + m_macFile + u"\r\n"_s;
    return text.toUtf8();
}

void ReleaseServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &request = m_pending[socket];
    request += socket->readAll();
    if (request.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // The method is not checked, so any verb reads as a GET; the path is the second
    // space-separated word, and it is empty when there is none.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    m_pending.remove(socket);
    const QString path = QString::fromLatin1(line.value(1));
    m_requests.append(path);
    emit message(u"HTTP GET %1"_s.arg(path));
    QTimer::singleShot(m_delayMs, socket, [this, socket, path] { answer(socket, path); });
}

void ReleaseServer::answer(QTcpSocket *socket, const QString &path)
{
    // The set status applies only to the description path; any other path gets 404 whatever was
    // set.
    const int status = path == kDescriptionPath ? m_status : 404;
    // An error answer carries its reason phrase as the body.
    const QByteArray content = status == 200 ? body() : reason(status) + "\r\n";
    QByteArray reply =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(content.size()) +
        "\r\nConnection: close\r\n\r\n";
    // A broken transfer promises the whole body and ends half-way.
    reply += m_broken ? content.left(content.size() / 2) : content;
    socket->write(reply);
    socket->disconnectFromHost();
}
