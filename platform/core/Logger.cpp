#include "platform/core/Logger.h"

#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcNorvex, "norvex")

namespace {

// Messages come from the main thread and from worker threads.
QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

Logger::Sink &currentSink()
{
    static Logger::Sink sink;
    return sink;
}

} // namespace

namespace Logger {

void Send(const QString &text)
{
    QMutexLocker lock(&sinkMutex());
    if (currentSink()) {
        currentSink()(text);
        return;
    }
    qCInfo(lcNorvex).noquote() << text;
}

Sink setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex());
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace Logger
