#include "platform/os/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kActivate = "activate\n";
// The first instance may still be starting: it holds the lock a moment before it listens.
constexpr int kRetryPauseMs = 100;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why folder is no place for this user's lock and socket: it must be a folder of this user's own
// (not a symbolic link) that no one else can write to. Empty when it is one.
QString unsafeFolderReason(const QString &folder)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return systemReason(errno);
    if (!S_ISDIR(status.st_mode))
        return u"it is not a folder"_s;
    if (status.st_uid != ::geteuid())
        return u"it belongs to user %1, not to this user (%2)"_s.arg(status.st_uid).arg(::geteuid());
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return u"others can write to it (mode %1)"_s.arg(status.st_mode & 07777, 4, 8, QChar(u'0'));
    return {};
}

// A lock file or socket that another user made is theirs, never ours to take over or talk to.
QString foreignOwner(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid == ::geteuid())
        return {};
    return u"%1 belongs to user %2, not to this user (%3)"_s.arg(path).arg(status.st_uid).arg(::geteuid());
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &key, int answerTimeoutMs,
                               QObject *parent)
    : QObject(parent), m_folder(folder), m_lockPath(QDir(folder).filePath(key + u".lock"_s)),
      m_socketPath(QDir(folder).filePath(key + u".socket"_s)), m_answerTimeoutMs(answerTimeoutMs)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::serveActivation);
}

SingleInstance::~SingleInstance()
{
    if (m_server.isListening())
        m_server.close();
    // The file stays: removing it could let the next start lock a file that a third one has
    // just replaced. Closing it gives up the lock.
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString SingleInstance::keyForDisplay()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    display.replace(QRegularExpression(u"[^A-Za-z0-9._:-]"_s), u"_"_s);
    return u"nxmessages-"_s + (display.isEmpty() ? u"nodisplay"_s : display);
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && unsafeFolderReason(runtime).isEmpty())
        return runtime;
    // The temporary folder is shared by every user: a folder of this user's own inside it.
    return QDir(QDir::tempPath()).filePath(u"nxmessages-%1"_s.arg(::geteuid()));
}

void SingleInstance::checkFolder() const
{
    // Made for this user alone when missing; an existing one is checked, never changed.
    if (::mkdir(QFile::encodeName(m_folder).constData(), 0700) != 0 && errno != EEXIST)
        throw SingleInstanceError(u"Cannot create the folder %1 for the single-instance lock: %2"_s.arg(
            m_folder, systemReason(errno)));
    if (const QString reason = unsafeFolderReason(m_folder); !reason.isEmpty())
        throw SingleInstanceError(
            u"Refusing the folder %1 for the single-instance lock: %2. Set "
            u"XDG_RUNTIME_DIR to a folder that only this user can write"_s.arg(m_folder, reason));
    for (const QString &path : {m_lockPath, m_socketPath}) {
        if (const QString owner = foreignOwner(path); !owner.isEmpty())
            throw SingleInstanceError(u"Refusing the single-instance lock: %1"_s.arg(owner));
    }
}

bool SingleInstance::claim()
{
    checkFolder();
    if (tryLock()) {
        QLocalServer::removeServer(m_socketPath);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server.listen(m_socketPath))
            throw SingleInstanceError(u"Cannot listen on %1: %2"_s.arg(m_socketPath, m_server.errorString()));
        return true;
    }

    const QDeadlineTimer deadline(m_answerTimeoutMs);
    QString lastError;
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(kActivate);
            if (socket.waitForBytesWritten(int(deadline.remainingTime()))) {
                socket.disconnectFromServer();
                return false;
            }
        }
        lastError = socket.errorString();
        QThread::msleep(kRetryPauseMs);
    }
    throw SingleInstanceError(
        u"Another instance holds %1 but does not answer on %2: %3. If no other instance runs, remove %1"_s
            .arg(m_lockPath, m_socketPath, lastError));
}

bool SingleInstance::tryLock()
{
    const int file =
        ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        throw SingleInstanceError(
            u"Cannot create the lock file %1: %2"_s.arg(m_lockPath, systemReason(errno)));
    // A holder that died gave the lock up with its last open descriptor; a living one keeps it.
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(file);
        if (error == EWOULDBLOCK)
            return false;
        throw SingleInstanceError(u"Cannot lock %1: %2"_s.arg(m_lockPath, systemReason(error)));
    }
    m_lockFile = file;
    // The holder named as Qt's lock files name it, for people and for earlier releases that read it.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QCoreApplication::applicationName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(file, 0) != 0 ||
        ::write(file, holder.constData(), size_t(holder.size())) != holder.size())
        throw SingleInstanceError(
            u"Cannot write the lock file %1: %2"_s.arg(m_lockPath, systemReason(errno)));
    return true;
}

void SingleInstance::serveActivation()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(*socket); });
        // The request may have come with the connection.
        readRequests(*socket);
    }
}

void SingleInstance::readRequests(QLocalSocket &socket)
{
    while (socket.canReadLine()) {
        if (socket.readLine() == kActivate)
            emit activationRequested();
    }
}
