/*
 * Calls the run handler in a loop on a worker thread and lets that worker hand work to the main
 * thread. m_mutex guards m_running and m_pending, and m_changed wakes both sides. The worker posts
 * a hand-off and waits for its done flag, while the main thread serves it from a queued call or
 * from inside WaitFor, whichever comes first. Stop only sets the flag and raises the signal; the
 * join happens later in WaitFor.
 */
#include "platform/net/ThreadComponent.h"

#include "platform/core/Error.h"
#include "platform/core/Logger.h"

#include <QThread>

using namespace Qt::StringLiterals;

ThreadComponent::ThreadComponent(RunHandler onRun, QObject *parent)
    : QObject(parent), m_onRun(std::move(onRun))
{
}

ThreadComponent::~ThreadComponent()
{
    Stop();
    WaitFor();
}

void ThreadComponent::Start()
{
    // A worker that was asked to stop is waited out below and replaced; one still running unasked
    // is left alone.
    if (Active() && !Stopped())
        return;
    WaitFor();
    m_stopRequested = false;
    m_stopSignal.reset();
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
    }
    m_thread = std::thread(&ThreadComponent::threadMain, this);
}

void ThreadComponent::Stop()
{
    m_stopRequested = true;
    m_stopSignal.raise();
}

void ThreadComponent::WaitFor()
{
    std::unique_lock lock(m_mutex);
    while (m_running) {
        if (m_pending)
            servePending(lock);
        else
            m_changed.wait(lock);
    }
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
}

bool ThreadComponent::Active() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void ThreadComponent::Synchronize(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    HandOff handOff{&work, nullptr};
    std::unique_lock lock(m_mutex);
    m_pending = &handOff;
    m_changed.notify_all();
    // The event loop serves the hand-off unless a wait for this thread's end gets there first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::unique_lock serveLock(m_mutex);
            servePending(serveLock);
        },
        Qt::QueuedConnection);
    m_changed.wait(lock, [&handOff] { return handOff.done; });
    if (handOff.error)
        std::rethrow_exception(handOff.error);
}

void ThreadComponent::servePending(std::unique_lock<std::mutex> &lock)
{
    HandOff *handOff = std::exchange(m_pending, nullptr);
    // Null when the other path, WaitFor or the queued call, already took this hand-off; the work
    // then runs only once.
    if (!handOff)
        return;
    // Released while work runs, so that work may call Active() without deadlocking.
    lock.unlock();
    try {
        (*handOff->work)();
    } catch (...) {
        handOff->error = std::current_exception();
    }
    lock.lock();
    handOff->done = true;
    m_changed.notify_all();
}

void ThreadComponent::threadMain()
{
    try {
        while (!m_stopRequested)
            m_onRun(*this);
    } catch (const std::exception &error) {
        Logger::Send(u"Worker thread ended by an error: %1"_s.arg(Error::describe(error)));
    } catch (...) {
        Logger::Send(u"Worker thread ended by an unknown error"_s);
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_changed.notify_all();
}
