#include "platform/net/TcpClient.h"

#include "platform/core/EventWait.h"
#include "platform/net/WakeSignal.h"

#include <QScopeGuard>
#include <QSocketNotifier>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t kChunkBytes = 65536;

std::string errorText(int error)
{
    return std::strerror(error);
}

} // namespace

// One established connection. The worker reads from it while the main thread may close it, so
// the socket is closed only when the last user lets go of the link.
class TcpClient::Link
{
public:
    explicit Link(int fd) : m_fd(fd) {}
    ~Link() { ::close(m_fd); }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    int fd() const { return m_fd; }

    // Shutting the socket down wakes every wait on it.
    void closeHere()
    {
        m_closedHere = true;
        ::shutdown(m_fd, SHUT_RDWR);
    }
    bool closedHere() const { return m_closedHere; }
    // Closed here, closed by the server, or failed: nothing more can arrive.
    bool ended() const { return m_closedHere || m_ended; }

    std::string endReason() const
    {
        if (m_closedHere)
            return "Disconnected.";
        if (const int error = m_error)
            return errorText(error);
        return "Connection closed gracefully.";
    }

    // Moves what the socket holds into the buffer without waiting; returns the number of bytes.
    // Only an empty buffer takes more: what a slow reader has not read yet waits in the socket,
    // where the system holds the server back, so the buffer never grows beyond one chunk.
    ssize_t receive()
    {
        if (!bufferEmpty())
            return 0;
        std::uint8_t chunk[kChunkBytes];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            std::lock_guard lock(m_bufferMutex);
            m_buffer.assign(chunk, chunk + n);
            m_readPos = 0;
            return n;
        }
        if (n == 0) {
            m_ended = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_error = errno;
            m_ended = true;
        }
        return 0;
    }

    std::optional<std::uint8_t> takeByte()
    {
        std::lock_guard lock(m_bufferMutex);
        if (m_readPos == m_buffer.size())
            return std::nullopt;
        const std::uint8_t byte = m_buffer[m_readPos++];
        if (m_readPos == m_buffer.size()) {
            m_buffer.clear();
            m_readPos = 0;
        }
        return byte;
    }

    QByteArray takeAll()
    {
        std::lock_guard lock(m_bufferMutex);
        QByteArray bytes(reinterpret_cast<const char *>(m_buffer.data() + m_readPos),
                         qsizetype(m_buffer.size() - m_readPos));
        m_buffer.clear();
        m_readPos = 0;
        return bytes;
    }

    std::size_t bufferedBytes() const
    {
        std::lock_guard lock(m_bufferMutex);
        return m_buffer.size();
    }

    bool bufferEmpty() const
    {
        std::lock_guard lock(m_bufferMutex);
        return m_readPos == m_buffer.size();
    }

    void clearBuffer()
    {
        std::lock_guard lock(m_bufferMutex);
        m_buffer.clear();
        m_readPos = 0;
    }

private:
    const int m_fd;
    std::atomic<bool> m_closedHere{false};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_error{0};
    mutable std::mutex m_bufferMutex;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_readPos = 0;
};

// A connect in progress: a helper thread resolves and connects while the main thread serves its
// event loop. Disconnect() raises abandon to end the wait for the connect.
struct TcpClient::Attempt
{
    WakeSignal abandon;
    // Raised by the helper thread when the attempt has ended; wakes the main thread's loop through
    // its descriptor, a hand-off that thread checkers can follow (a queued Qt call is not).
    WakeSignal done;
    std::atomic<bool> finished{false};
    bool abandonedByDisconnect = false; // main thread only
    int fd = -1;
    std::string error;

    void run(const std::string &host, std::uint16_t port)
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *addresses = nullptr;
        const int resolved = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses);
        if (resolved != 0) {
            error = "Host " + host + " not found: " + ::gai_strerror(resolved);
            return;
        }
        const auto release = qScopeGuard([addresses] { ::freeaddrinfo(addresses); });
        error = "No address for " + host;
        for (const addrinfo *address = addresses; address && fd < 0; address = address->ai_next) {
            if (abandon.isRaised()) {
                error = "Connect abandoned.";
                return;
            }
            connectTo(*address);
        }
    }

private:
    void connectTo(const addrinfo &address)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            error = errorText(errno);
            return;
        }
        int result = 0;
        if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0) {
            result = errno;
            if (result == EINPROGRESS)
                result = waitForConnect(socket);
        }
        if (result == 0) {
            fd = socket;
            return;
        }
        ::close(socket);
        error = result == ECANCELED ? "Connect abandoned." : errorText(result);
    }

    // No time limit of our own: the operating system ends a connect that gets no answer.
    int waitForConnect(int socket)
    {
        pollfd waits[2] = {{socket, POLLOUT, 0}, {abandon.fd(), POLLIN, 0}};
        while (::poll(waits, 2, -1) < 0) {
            if (errno != EINTR)
                return errno;
        }
        if (waits[1].revents != 0)
            return ECANCELED;
        int result = 0;
        socklen_t length = sizeof result;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
            return errno;
        return result;
    }
};

TcpClient::TcpClient(QObject *parent) : QObject(parent) {}

TcpClient::~TcpClient()
{
    if (const auto link = currentLink())
        link->closeHere();
}

std::shared_ptr<TcpClient::Link> TcpClient::currentLink() const
{
    std::lock_guard lock(m_linkMutex);
    return m_link;
}

void TcpClient::Connect()
{
    if (m_attempt)
        throw TcpError(u"A connect is in progress already."_s);
    if (const auto link = currentLink(); link && !link->closedHere())
        throw TcpError(u"Already connected."_s);

    const auto attempt = std::make_shared<Attempt>();
    m_attempt = attempt;
    const auto done = qScopeGuard([this] { m_attempt.reset(); });

    QSocketNotifier attemptEnded(attempt->done.fd(), QSocketNotifier::Read);
    std::thread helper([attempt, host = m_host.toStdString(), port = m_port] {
        attempt->run(host, port);
        attempt->finished = true;
        attempt->done.raise();
    });
    EventWait::untilActivated(attemptEnded);
    // The wait ends before the attempt only when the application quits; the attempt is then given up.
    const bool quitting = !attempt->finished;
    attempt->abandon.raise();
    helper.join();

    if (attempt->fd < 0)
        throw TcpError(QString::fromLocal8Bit(attempt->error));
    if (quitting || attempt->abandonedByDisconnect) {
        ::close(attempt->fd);
        throw TcpError(u"Connect abandoned."_s);
    }
    {
        std::lock_guard lock(m_linkMutex);
        m_link = std::make_shared<Link>(attempt->fd);
    }
    emit connected();
}

void TcpClient::Disconnect()
{
    if (m_attempt) {
        m_attempt->abandonedByDisconnect = true;
        m_attempt->abandon.raise();
    }
    const auto link = currentLink();
    if (!link || link->closedHere())
        return;
    link->closeHere();
    emit disconnected();
}

bool TcpClient::Connected() const
{
    const auto link = currentLink();
    if (!link || link->ended())
        return false;
    pollfd state{link->fd(), POLLRDHUP, 0};
    if (::poll(&state, 1, 0) < 0)
        return true;
    return (state.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool TcpClient::CheckForDataOnSource(int timeoutMs, const WakeSignal *alsoWakeOn)
{
    const auto link = currentLink();
    const bool live = link && !link->ended();
    if (!live && !alsoWakeOn)
        return false;
    pollfd waits[2] = {{live ? link->fd() : -1, POLLIN, 0}, {alsoWakeOn ? alsoWakeOn->fd() : -1, POLLIN, 0}};
    // Bytes still waiting in the buffer are the reader's next work: then only take what is there.
    const int timeout = link && !link->bufferEmpty() ? 0 : (timeoutMs < 0 ? -1 : timeoutMs);
    if (::poll(waits, 2, timeout) <= 0 || waits[0].revents == 0)
        return false;
    return link->receive() > 0;
}

bool TcpClient::InputBufferIsEmpty() const
{
    const auto link = currentLink();
    return !link || link->bufferEmpty();
}

std::uint8_t TcpClient::ReadByte()
{
    const auto link = currentLink();
    if (!link)
        throw TcpError(u"Not connected."_s);
    for (;;) {
        if (const auto byte = link->takeByte())
            return *byte;
        if (link->ended())
            throw TcpError(QString::fromLocal8Bit(link->endReason()));
        pollfd wait{link->fd(), POLLIN, 0};
        if (::poll(&wait, 1, -1) > 0)
            link->receive();
    }
}

QByteArray TcpClient::ReadAvailable()
{
    const auto link = currentLink();
    return link ? link->takeAll() : QByteArray();
}

qint64 TcpClient::InputBufferSize() const
{
    const auto link = currentLink();
    return link ? qint64(link->bufferedBytes()) : 0;
}

qint64 TcpClient::BytesWaitingOnSource() const
{
    const auto link = currentLink();
    int waiting = 0;
    if (!link || link->ended() || ::ioctl(link->fd(), FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

void TcpClient::ClearInputBuffer()
{
    if (const auto link = currentLink())
        link->clearBuffer();
}
