#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

class TelegramServer;

// Plays a lively bus on the simulated server: telegrams from the members of a generated project
// (switches, relays, dimmers, shutters and sensors in the rooms of a house) at a steady rate, with
// an occasional module that the project does not know, and optionally bursts on top, as when a
// scene switches many outputs at once. The same seed plays the same bus.
class BusPlayer : public QObject
{
    Q_OBJECT
public:
    // A member of the generated project.
    struct Member
    {
        QString id;
        QString name;
        int group;
        int address;
    };

    explicit BusPlayer(TelegramServer &server, QObject *parent = nullptr);

    // The generated project's members, always the same ones.
    static const QList<Member> &members();
    // Writes them as the project's members file (Members.xml, the members table's own layout), making
    // the folders on the way. Throws Error naming the file when it cannot.
    static void writeMembersFile(const QString &path);

    // Sends perSecond telegrams a second (0: none) and, when burstCount > 0, burstCount more in one
    // write every burstEveryMs milliseconds, until stop().
    void start(int perSecond, int burstCount = 0, int burstEveryMs = 0);
    void stop();
    bool playing() const { return m_tick.isActive() || m_bursts.isActive(); }
    // Telegrams written so far (to every connected client).
    qint64 sent() const { return m_sent; }

private:
    void tick();
    void burst();
    QByteArray next(int count);

    TelegramServer &m_server;
    QRandomGenerator m_random;
    QTimer m_tick;
    QTimer m_bursts;
    QElapsedTimer m_clock;
    int m_perSecond = 0;
    int m_burstCount = 0;
    qint64 m_sent = 0;
    qint64 m_steadySent = 0;
};
