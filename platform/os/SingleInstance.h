#pragma once

#include "platform/core/Error.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

// Raised when another instance holds the lock but cannot be reached, and when the folder, the lock
// or the socket is not this user's alone.
class SingleInstanceError : public Error
{
public:
    using Error::Error;
};

// One running instance per user and display: a lock file and a local socket beside it, in the
// user's runtime folder. The lock is the system's lock on the open file (flock), which ends with the
// process that held it, so a crashed run's lock is free again at once; the file names the holder, as
// Qt's lock files do, but is not flushed to disk. The first instance holds the lock and listens; a
// later one finds the lock taken, asks the first through the socket to show itself, and ends. The
// folder must be this user's own and writable by no one else, and the lock and socket this user's:
// another local user could otherwise hold the lock or answer on the socket and so keep the program
// from starting.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // key names the user's session and display, folder the place of the lock and socket;
    // answerTimeoutMs bounds the wait for a running instance that is still starting.
    SingleInstance(const QString &folder, const QString &key, int answerTimeoutMs = 5000,
                   QObject *parent = nullptr);
    ~SingleInstance() override;

    // The key for this user's display: $WAYLAND_DISPLAY or $DISPLAY, made safe for a file name.
    static QString keyForDisplay();
    // The user's runtime folder ($XDG_RUNTIME_DIR) when it is a folder of this user's that no one else
    // can write; otherwise the folder "nxmessages-<user id>" in the temporary folder, which claim()
    // makes for this user alone.
    static QString runtimeFolder();

    // Takes the lock and starts listening: true for the first instance. Otherwise asks the
    // running one to show itself and returns false; throws SingleInstanceError when it does not answer,
    // and before touching the lock when the folder, the lock or the socket is not this user's alone.
    bool claim();

signals:
    // A later start asked this instance to show its window.
    void activationRequested();

private:
    // Makes the folder when it is missing; throws SingleInstanceError for a folder, lock or socket
    // that is not this user's alone.
    void checkFolder() const;
    void serveActivation();
    void readRequests(QLocalSocket &socket);
    // Opens the lock file and takes its lock: false when another process holds it.
    bool tryLock();

    QString m_folder;
    QString m_lockPath;
    QString m_socketPath;
    int m_answerTimeoutMs;
    int m_lockFile = -1;
    QLocalServer m_server;
};
