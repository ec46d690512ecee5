#include "project/sync/EarlyWriteback.h"

#include "platform/os/DiskWriteback.h"

#include <QFileDevice>

namespace projectsync {

namespace {

constexpr qint64 kStepBytes = 8 * 1024 * 1024;

} // namespace

EarlyWriteback::EarlyWriteback(QFileDevice &file) : EarlyWriteback(file, DiskWriteback::start) {}

void EarlyWriteback::written(qint64 total)
{
    if (total - m_started < kStepBytes || !m_file.flush())
        return;
    // Only a head start: the sync on commit still writes and checks everything.
    m_start(m_file, m_started, total - m_started);
    m_started = total;
}

} // namespace projectsync
