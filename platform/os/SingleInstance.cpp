#include "platform/os/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kActivate = "activate\n";
// The first instance may still be starting: it holds the lock a moment before it listens.
constexpr int kRetryPauseMs = 100;

} // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &key, int answerTimeoutMs,
                               QObject *parent)
    : QObject(parent), m_lockPath(QDir(folder).filePath(key + u".lock"_s)),
      m_socketPath(QDir(folder).filePath(key + u".socket"_s)), m_answerTimeoutMs(answerTimeoutMs)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::serveActivation);
}

SingleInstance::~SingleInstance()
{
    if (m_server.isListening())
        m_server.close();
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
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock whose holder died is taken over; a living holder keeps it however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        QLocalServer::removeServer(m_socketPath);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server.listen(m_socketPath))
            throw SingleInstanceError(u"Cannot listen on %1: %2"_s.arg(m_socketPath, m_server.errorString()));
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError)
        throw SingleInstanceError(u"Cannot create the lock file %1"_s.arg(m_lockPath));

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
    throw SingleInstanceError(u"Another instance holds %1 but does not answer on %2: %3"_s.arg(
        m_lockPath, m_socketPath, lastError));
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
