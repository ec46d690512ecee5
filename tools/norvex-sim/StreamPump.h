#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpSocket;

// Sends a file's content on a socket in blocks as the socket takes them, so that a large file never
// sits in memory: raw (an HTTP body) or as data frames ended by an empty frame (TCP). It can pause
// after each block and stop half-way, closing the connection, as the fault switches ask.
class StreamPump : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool framed = false;
        bool cutOff = false;
        int pauseMs = 0;
    };

    // done runs once the whole content is on its way; it does not run after a cut-off.
    StreamPump(QTcpSocket *socket, const QString &file, Options options, std::function<void()> done);

    void start();

private:
    void pump();

    QPointer<QTcpSocket> m_socket;
    QFile m_file;
    Options m_options;
    std::function<void()> m_done;
    qint64 m_limit = 0;
    qint64 m_sent = 0;
    bool m_waiting = false;
};
