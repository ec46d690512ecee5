#include "tools/norvex-sim/TelegramServer.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QStringList kFunctionNames = {
    u"Null"_s,         u"Reset"_s,  u"Toggle"_s, u"Set"_s,     u"Misc"_s,   u"Status"_s,
    u"Timer/Direct"_s, u"Value"_s,  u"Dimmer"_s, u"Readout"_s, u"Teller"_s, u"System"_s,
    u"Settings"_s,     u"Select"_s, u"Data"_s,   u"Program"_s,
};

} // namespace

TelegramServer::TelegramServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TelegramServer::acceptClients);
    m_refuseTimer.setSingleShot(true);
    // listen recorded the actual port, so a server first started on port 0 listens on that same
    // port again.
    connect(&m_refuseTimer, &QTimer::timeout, this, [this] {
        if (listen(m_port))
            emit message(u"listening again on 127.0.0.1:%1"_s.arg(m_port));
        else
            emit message(
                u"cannot listen again on 127.0.0.1:%1: %2"_s.arg(m_port).arg(m_server->errorString()));
    });
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { send(m_heartbeatTelegram); });
    m_flood.setTimerType(Qt::PreciseTimer);
    connect(&m_flood, &QTimer::timeout, this, &TelegramServer::floodStep);
    // Function 5 (Status), group 0, addresses 0 to 255: valid telegrams that no power-off setting matches.
    for (int address = 0; address < 256; ++address) {
        m_floodPattern.append(char(address));
        m_floodPattern.append(char(0x50));
    }
}

TelegramServer::~TelegramServer() = default;

int TelegramServer::functionCode(const QString &nameOrNumber)
{
    // A number must be 0 to 15. Otherwise the name is looked up case-insensitively, and its index
    // is the code: "reset" gives 1, "16" gives -1.
    bool isNumber = false;
    const int number = nameOrNumber.toInt(&isNumber);
    if (isNumber)
        return number >= 0 && number <= 15 ? number : -1;
    for (qsizetype i = 0; i < kFunctionNames.size(); ++i) {
        if (kFunctionNames[i].compare(nameOrNumber, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool TelegramServer::listen(std::uint16_t port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void TelegramServer::acceptClients()
{
    // All pending connections are drained, since one signal can stand for several.
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        const QString peer = u"%1:%2"_s.arg(client->peerAddress().toString()).arg(client->peerPort());
        m_clients.append(client);
        connect(client, &QTcpSocket::disconnected, this, [this, client, peer] {
            m_clients.removeOne(client);
            client->deleteLater();
            emit message(u"client disconnected: %1"_s.arg(peer));
        });
        // Clients send nothing; whatever arrives is dropped.
        connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
        emit message(u"client connected: %1"_s.arg(peer));
        if (!m_strayByte.isEmpty()) {
            client->write(m_strayByte);
            client->flush();
            emit message(
                u"sent the stray byte %1 to %2"_s.arg(QString::fromLatin1(m_strayByte.toHex()), peer));
        }
    }
}

int TelegramServer::send(const QByteArray &bytes)
{
    for (QTcpSocket *client : std::as_const(m_clients)) {
        client->write(bytes);
        client->flush();
    }
    // The count is of clients written to, whether or not their bytes have left yet.
    return int(m_clients.size());
}

void TelegramServer::closeClients()
{
    // The loop works on a copy, because a disconnected signal removes the client from m_clients
    // and may fire during the loop.
    const QList<QTcpSocket *> clients = m_clients;
    for (QTcpSocket *client : clients) {
        client->flush();
        client->disconnectFromHost();
    }
}

void TelegramServer::refuseFor(int ms)
{
    // Closing the listener refuses new clients only; existing links stay open.
    m_server->close();
    m_refuseTimer.start(ms);
}

void TelegramServer::startHeartbeat(int ms, const QByteArray &telegram)
{
    m_heartbeatTelegram = telegram;
    m_heartbeat.start(ms);
}

void TelegramServer::stopHeartbeat()
{
    m_heartbeat.stop();
}

void TelegramServer::startFlood(qint64 bytesPerSecond)
{
    constexpr int kStepMs = 10;
    // Whole telegrams only, so that the flood itself never shifts the pairing.
    m_floodPerStep = std::max<qint64>(2, bytesPerSecond * kStepMs / 1000 / 2 * 2);
    m_floodWritten = 0;
    m_floodHeldBack = 0;
    m_flood.start(kStepMs);
}

void TelegramServer::stopFlood()
{
    m_flood.stop();
}

void TelegramServer::floodStep()
{
    for (QTcpSocket *client : std::as_const(m_clients)) {
        // The room is what the backlog still allows, rounded down to even. Whatever part of the
        // step does not fit is counted as held back, not queued for later.
        const qint64 room = std::max<qint64>(0, kFloodBacklog - client->bytesToWrite()) / 2 * 2;
        const qint64 count = std::min(room, m_floodPerStep);
        m_floodHeldBack += m_floodPerStep - count;
        QByteArray bytes;
        bytes.reserve(count);
        // The pattern repeats as needed, and its last piece is cut at count, which is even, so
        // only whole pairs go out.
        while (bytes.size() < count)
            bytes.append(
                m_floodPattern.first(std::min<qsizetype>(m_floodPattern.size(), count - bytes.size())));
        if (!bytes.isEmpty())
            client->write(bytes);
        m_floodWritten += count;
    }
}
