#include "project/sync/EarlyWriteback.h"

#include <QFileDevice>

#include <fcntl.h>

namespace projectsync {

namespace {

constexpr qint64 kStepBytes = 8 * 1024 * 1024;

} // namespace

void EarlyWriteback::written(qint64 total)
{
    if (total - m_started < kStepBytes || !m_file.flush())
        return;
    // Only a head start: the sync on commit still writes and checks everything, so a refusal here
    // costs nothing but the head start.
    ::sync_file_range(m_file.handle(), m_started, total - m_started, SYNC_FILE_RANGE_WRITE);
    m_started = total;
}

} // namespace projectsync
