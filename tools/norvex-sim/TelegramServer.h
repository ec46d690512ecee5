#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class QTcpServer;
class QTcpSocket;

// The telegram side of the simulated Norvex server: listens on loopback, accepts any number of
// clients and writes bus telegrams to all of them. It never reads what clients send.
class TelegramServer : public QObject
{
    Q_OBJECT
public:
    explicit TelegramServer(QObject *parent = nullptr);
    ~TelegramServer() override;

    // A function code from its default name ("Reset", "Set", ...; any case) or its number 0..15;
    // -1 when it is neither.
    static int functionCode(const QString &nameOrNumber);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false when the port is taken.
    bool listen(std::uint16_t port);
    std::uint16_t port() const { return m_port; }
    int clientCount() const { return int(m_clients.size()); }

    // Writes bytes to every client at once; returns the number of clients written to.
    int send(const QByteArray &bytes);
    // Closes every client link.
    void closeClients();
    // Stops listening for ms milliseconds, so that connects are refused, then listens again.
    void refuseFor(int ms);
    // Sends telegram every ms milliseconds until stopHeartbeat(); stands for a busy bus.
    void startHeartbeat(int ms, const QByteArray &telegram);
    void stopHeartbeat();
    // Writes valid telegrams (function Status, group 0, every address in turn) at bytesPerSecond to
    // every client, in steps of 10 ms, until stopFlood(). A client that does not take them as fast
    // gets no more than kFloodBacklog bytes queued: the rest is held back here and counted, never
    // kept, so that the server's memory stays flat as well.
    void startFlood(qint64 bytesPerSecond);
    void stopFlood();
    // Bytes the flood wrote, and bytes it held back because a client did not take them in time.
    qint64 floodWritten() const { return m_floodWritten; }
    qint64 floodHeldBack() const { return m_floodHeldBack; }
    // The byte that each client receives alone right after it connects; none when empty.
    void setStrayByte(const QByteArray &byte) { m_strayByte = byte; }

    static constexpr qint64 kFloodBacklog = qint64(1) << 20;

signals:
    // A line worth showing to whoever runs the server: clients coming and going, refusals.
    void message(const QString &text);

private:
    void acceptClients();

    QTcpServer *m_server;
    QList<QTcpSocket *> m_clients;
    std::uint16_t m_port = 0;
    QTimer m_refuseTimer;
    QTimer m_heartbeat;
    QByteArray m_heartbeatTelegram;
    QTimer m_flood;
    qint64 m_floodPerStep = 0;
    QByteArray m_floodPattern;
    qint64 m_floodWritten = 0;
    qint64 m_floodHeldBack = 0;
    QByteArray m_strayByte;

    void floodStep();
};
