/*
 * Blocks the calling thread in nested event loops until a condition holds, a socket notifier
 * fires, or the events already waiting have been served.
 */
#include "platform/core/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

namespace {

// How often the wait looks at its clock while no event arrives.
constexpr int kClockTickMs = 50;

} // namespace

bool EventWait::until(const std::function<bool()> &done, const std::function<qint64()> &progress, int idleMs)
{
    if (done())
        return true;
    // The timer wakes processEvents at least every 50 ms, so the idle clock is checked even when
    // no other event arrives.
    QTimer tick;
    tick.start(kClockTickMs);
    QElapsedTimer idle;
    idle.start();
    qint64 last = progress();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 now = progress();
        if (now != last) {
            last = now;
            idle.restart();
        } else if (idle.hasExpired(idleMs)) {
            // One last look, because done may have come true during the final pass.
            return done();
        }
    }
    return true;
}

void EventWait::untilActivated(QSocketNotifier &notifier)
{
    QEventLoop loop;
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
}

void EventWait::servePending()
{
    QCoreApplication::processEvents();
}
