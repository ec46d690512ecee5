/*
 * Backs the flag with a non-blocking eventfd. The atomic m_raised decides which call touches the
 * counter: raise writes only when it lifts the flag, and reset reads only when it lowers it.
 */
#include "platform/net/WakeSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

WakeSignal::WakeSignal() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeSignal::~WakeSignal()
{
    ::close(m_fd);
}

void WakeSignal::raise()
{
    if (m_raised.exchange(true))
        return;
    const std::uint64_t one = 1;
    // The counter cannot overflow with one write per raise, so the write cannot fail.
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

void WakeSignal::reset()
{
    if (!m_raised.exchange(false))
        return;
    std::uint64_t count = 0;
    // Reads the whole counter, which empties it and makes the descriptor unreadable again.
    [[maybe_unused]] const auto read = ::read(m_fd, &count, sizeof count);
}
