#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class BusPlayer;
class ReleaseServer;
struct RemoteFaults;
class TelegramServer;

// Runs the simulated server's commands, one a line, in order; "wait" holds back the lines after
// it. Commands (numbers decimal or 0x-hexadecimal):
//   send <group> <address> <function>    one telegram; function by name ("Reset") or code
//   raw <hex bytes>                      bytes as given, e.g. "raw 00 15 c8"
//   byte <value>                         one lone byte
//   burst <count> [<group> <function>]   count telegrams in one write; telegram i carries
//                                        address i mod 256 (group 0, function Null by default)
//   heartbeat <ms> <group> <address> <function>   a telegram every ms milliseconds
//   silent                               no more heartbeat: the links stay open and quiet
//   close                                close every client link
//   refuse <seconds>                     refuse new connections for a while
//   wait <ms>                            pause before the next command
//   release <rel> [<dlfw> [<dlfm>]]      the release description the web side serves
//   http-delay <ms>                      the web side answers after this long
//   http-status <code>                   the web side answers with this status
//   http-break on|off                    the web side breaks its transfers off half-way
//   remote-error <Method> [<text>]|off   that remote method answers with an error
//   remote-cut on|off                    stream answers stop half-way, closing the connection
//   remote-slow <ms>                     a pause after every 64 KiB block of a stream answer
//   remote-null on|off                   every stream answer is a null stream
//   remote-bytes on|off                  stream answers as JSON arrays of byte numbers
//   remote-name <name>|off               the configuration name every Get*NaamVersie answers
//   quit                                 end the server
//   bus <per-second> [<count> <every-ms>]|off   play the generated project's bus (with bursts)
// Empty lines and lines starting with "#" are skipped.
class SimConsole : public QObject
{
    Q_OBJECT
public:
    SimConsole(TelegramServer &server, ReleaseServer &web, QObject *parent = nullptr);

    void enqueue(const QString &line);
    // The fault switches of the remote methods that the remote-* commands set.
    void setRemoteFaults(RemoteFaults *faults) { m_remoteFaults = faults; }
    // The player that the bus command drives.
    void setBusPlayer(BusPlayer *player) { m_busPlayer = player; }

signals:
    // What a command did, or why it was refused; one line each.
    void output(const QString &line);
    void quitRequested();

private:
    void runQueued();
    // Runs one command; returns how long to wait before the next one.
    int run(const QString &line);
    QString sendTelegram(const QStringList &args);
    QString sendRaw(const QStringList &args);
    QString sendBurst(const QStringList &args);
    QString startHeartbeat(const QStringList &args);
    QString flood(const QStringList &args);
    QString webCommand(const QString &command, const QStringList &args);
    QString remoteCommand(const QString &command, const QStringList &args);
    QString busCommand(const QStringList &args);

    TelegramServer &m_server;
    ReleaseServer &m_web;
    RemoteFaults *m_remoteFaults = nullptr;
    BusPlayer *m_busPlayer = nullptr;
    QStringList m_queue;
    QTimer m_wait;
};
