/*
 * Puts a sink into Logger that appends every text under a mutex, and keeps the sink it replaced to
 * put back on destruction. messages() and clear() take the same mutex, since the sink may be
 * called from any thread that logs.
 */
#include "tests/support/LogRecorder.h"

#include <QMutexLocker>

LogRecorder::LogRecorder()
{
    m_previous = Logger::setSink([this](const QString &text) {
        QMutexLocker lock(&m_mutex);
        m_messages.append(text);
    });
}

LogRecorder::~LogRecorder()
{
    Logger::setSink(std::move(m_previous));
}

QStringList LogRecorder::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

void LogRecorder::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}
