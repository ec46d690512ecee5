#pragma once

#include "tools/norvex-sim/RemoteMethods.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <cstdint>

class QTcpServer;
class QTcpSocket;

// The remote methods of the simulated server on loopback, over both transports: HTTP in the REST
// form ("/datasnap/rest/TServerMethods1/...", keep-alive) and TCP (length-framed JSON messages),
// both through remote::Protocol, the same code the client uses. Over HTTP it also plays the forms
// other servers of this kind use, as RemoteFaults asks: streams in JSON, another content type,
// session ids, basic authentication.
class RemoteMethodServer : public QObject
{
    Q_OBJECT
public:
    static const QString kContext;

    RemoteMethodServer(ProjectStore &store, QObject *parent = nullptr);
    ~RemoteMethodServer() override;

    // Listen on 127.0.0.1; port 0 picks a free one. False when a port is taken.
    bool listen(std::uint16_t tcpPort, std::uint16_t httpPort);
    std::uint16_t tcpPort() const;
    std::uint16_t httpPort() const;

    RemoteMethods &methods() { return m_methods; }
    RemoteFaults &faults() { return m_methods.faults(); }
    const RemoteFaults &faults() const { return m_methods.faults(); }
    // The paths of the HTTP requests so far, as they came.
    const QStringList &httpPaths() const { return m_httpPaths; }
    // How many connections each transport accepted so far.
    int tcpConnections() const { return m_tcpConnections; }
    // How many sessions the HTTP side handed out so far (with the sessions switch on).
    int sessionsStarted() const { return m_sessionsStarted; }

signals:
    void message(const QString &text);

private:
    struct Session
    {
        bool http = false;
        bool busy = false;
        QByteArray buffer;
        bool greeted = false; // TCP: the client's greeting came and was answered
    };

    void accept(QTcpServer *server, bool http);
    void serve(QTcpSocket *socket);
    bool serveHttp(QTcpSocket *socket, Session &session);
    bool serveTcp(QTcpSocket *socket, Session &session);
    bool greetTcp(QTcpSocket *socket, Session &session);
    void answerHttp(QTcpSocket *socket, const MethodAnswer &answer, bool keepAlive, const QByteArray &extra);
    bool signedIn(const QByteArray &authorization) const;
    void answerTcp(QTcpSocket *socket, const MethodAnswer &answer);
    void finish(QTcpSocket *socket);
    QList<remote::Value> inlineStream(const MethodAnswer &answer) const;

    RemoteMethods m_methods;
    QTcpServer *m_tcp;
    QTcpServer *m_http;
    QHash<QTcpSocket *, Session> m_sessions;
    QStringList m_httpPaths;
    int m_tcpConnections = 0;
    int m_sessionsStarted = 0;
};
