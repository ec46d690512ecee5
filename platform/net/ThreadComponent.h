#pragma once

#include "platform/net/WakeSignal.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// A worker thread that calls its run handler pass after pass until it is stopped, with a
// synchronous hand-off of work to the main thread. Start, Stop, WaitFor and destruction belong
// to the main thread; whenever the main thread waits for the worker to end it keeps serving the
// worker's hand-offs, so neither side can wait for the other for ever. The work of a hand-off must
// not itself wait for the worker's end (WaitFor, a restart, destruction): the worker waits for it.
class ThreadComponent : public QObject
{
    Q_OBJECT
public:
    using RunHandler = std::function<void(ThreadComponent &)>;

    explicit ThreadComponent(RunHandler onRun, QObject *parent = nullptr);
    // Stops the worker and waits for it to end.
    ~ThreadComponent() override;

    // Starts a worker; a start after a stop first waits for the previous worker to end.
    // Does nothing while a worker runs that was not asked to stop.
    void Start();
    // Asks the worker to end after its current pass and raises stopSignal(); does not wait.
    void Stop();
    // Waits until the worker has ended, serving its hand-offs meanwhile.
    void WaitFor();

    // A worker thread exists and has not ended yet.
    bool Active() const;
    // A stop was asked since the last start.
    bool Stopped() const { return m_stopRequested.load(); }
    // Raised by Stop(): a worker that waits for input waits for this too, and so ends at once.
    const WakeSignal &stopSignal() const { return m_stopSignal; }

    // From the worker: runs work on the main thread and returns when it has finished; an
    // exception thrown by work is thrown again here. From the main thread: runs work directly.
    void Synchronize(const std::function<void()> &work);

private:
    struct HandOff
    {
        const std::function<void()> *work;
        std::exception_ptr error;
        bool done = false;
    };

    void threadMain();
    // Runs the pending hand-off, if any; on the main thread. Expects lock to hold m_mutex.
    void servePending(std::unique_lock<std::mutex> &lock);

    RunHandler m_onRun;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    HandOff *m_pending = nullptr;
    bool m_running = false;
    std::atomic<bool> m_stopRequested{false};
    WakeSignal m_stopSignal;
};
