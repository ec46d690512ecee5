/*
 * Each connection's socket is parented to this object, and its readyRead feeds onRequest. Bytes
 * gather per socket in m_pending until the blank line that ends the headers. Then the request path
 * is appended to paths, and after delayMs one reply is written and the socket disconnects. The
 * public fields are read only when the reply is built, so a test may change status, body or
 * breakTransfer between requests. Any request body is ignored.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// An HTTP server on loopback that answers every GET with one canned reply: a status, a body,
// an optional delay, or a transfer broken off half-way.
class CannedHttpServer : public QObject
{
public:
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    bool breakTransfer = false;
    QStringList paths; // the paths asked for, in order

    CannedHttpServer()
    {
        // Port 0 is implied, so the system picks a free port; address() reads it back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
            }
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void onRequest(QTcpSocket *socket)
    {
        // One request may arrive over several readyRead calls, so bytes are kept until "\r\n\r\n"
        // shows the headers are complete.
        m_pending[socket] += socket->readAll();
        if (!m_pending[socket].contains("\r\n\r\n"))
            return;
        // For a request line "GET /x HTTP/1.1", element 1 is "/x". QList::value yields an empty
        // array if the line has no second word.
        const QList<QByteArray> requestLine = m_pending.take(socket).split('\n').first().split(' ');
        paths.append(QString::fromLatin1(requestLine.value(1)));
        // With the socket as the timer's context, the delayed reply is never run if the socket is
        // destroyed before the delay ends.
        QTimer::singleShot(delayMs, socket, [this, socket] { reply(socket); });
    }

    void reply(QTcpSocket *socket)
    {
        // Content-Length always gives the full body size, so a client can detect the cut. For a
        // 10-byte body with breakTransfer set, only 5 bytes follow the head.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Canned\r\nContent-Type: text/plain\r\n"
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head + (breakTransfer ? body.left(body.size() / 2) : body));
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
