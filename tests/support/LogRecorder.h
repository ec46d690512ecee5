#pragma once

#include "platform/core/Logger.h"

#include <QMutex>
#include <QStringList>

// Records what the program hands to its logger while the recorder lives.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    QStringList messages() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_messages;
    Logger::Sink m_previous;
};
