/*
 * Advises the system to drop the whole pages of a memory range with madvise; this happens on Unix
 * only.
 */
#include "platform/os/MemoryPages.h"

#include <QtGlobal>

#include <cstdint>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

void MemoryPages::giveBack(const char *begin, const char *end)
{
#ifdef Q_OS_UNIX
    static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounds begin up and end down: with 4096-byte pages, 100 to 9000 gives 4096 to 8192, so the
    // partial pages at both ends stay.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(pageSize - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
#else
    Q_UNUSED(begin);
    Q_UNUSED(end);
#endif
}
