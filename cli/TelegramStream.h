#pragma once

#include "platform/core/Error.h"
#include "serverlink/Telegram.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <optional>

// The server's telegram stream, read only: two bytes a telegram, paired from the first byte of each
// connection. A link that drops is opened again every second until it is back, saying so on the
// error stream; nothing is ever sent to the server.
class TelegramStream : public QObject
{
    Q_OBJECT
public:
    // Returns false to stop taking telegrams (the rest of what arrived is left unread).
    using Handler = std::function<bool(const Telegram &)>;

    TelegramStream(QString host, quint16 port, QTextStream &err, QObject *parent = nullptr);
    ~TelegramStream() override;

    QString address() const;
    // Connects, waiting up to timeoutMs; throws Error with the reason when the server cannot be reached.
    void open(int timeoutMs);
    // Handler for each telegram; afterBatch runs once all telegrams of one read were handled.
    void setHandlers(Handler handler, std::function<void()> afterBatch);

signals:
    // The handler asked to stop.
    void stopped();

private:
    void readTelegrams();
    void linkLost();
    void reconnect();

    QString m_host;
    quint16 m_port;
    QTextStream &m_err;
    QTcpSocket m_socket;
    QTimer m_retry;
    std::optional<std::uint8_t> m_pendingByte;
    Handler m_handler;
    std::function<void()> m_afterBatch;
    bool m_stopped = false;
    bool m_lost = false;
};
