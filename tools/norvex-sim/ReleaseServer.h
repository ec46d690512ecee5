#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The maker's web server as the update check sees it: answers GET "/Software/Update.ini" on
// loopback with a release description, after an optional delay, or with an error status, or
// with a transfer broken off half-way. Every other path answers 404.
class ReleaseServer : public QObject
{
    Q_OBJECT
public:
    static const QString kApplication;

    explicit ReleaseServer(QObject *parent = nullptr);
    ~ReleaseServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false when the port is taken.
    bool listen(std::uint16_t port);
    std::uint16_t port() const;
    QString address() const;

    // The description of the program's section; an empty release leaves "REL" out.
    void setRelease(const QString &release, const QString &windowsFile, const QString &macFile);
    // Serves these bytes instead of a description made from the release.
    void setBody(const QByteArray &body) { m_body = body; }
    QByteArray body() const;
    void setDelay(int ms) { m_delayMs = ms; }
    void setStatus(int status) { m_status = status; }
    void setBrokenTransfer(bool broken) { m_broken = broken; }

    // The paths asked for, in order.
    QStringList requests() const { return m_requests; }

signals:
    void message(const QString &text);

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &path);

    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QString m_release = QStringLiteral("2");
    QString m_windowsFile;
    QString m_macFile;
    std::optional<QByteArray> m_body;
    int m_delayMs = 0;
    int m_status = 200;
    bool m_broken = false;
    QStringList m_requests;
};
