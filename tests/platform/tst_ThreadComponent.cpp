/*
 * Exercises a component that runs a given pass function again and again on a worker thread between
 * Start and Stop. Synchronize hands a callable to the main thread and blocks the worker until it
 * has run, and an exception from that callable is thrown again in the worker. WaitFor and
 * destruction must serve pending hand-offs themselves, or the blocked worker would never finish.
 * Start after Stop waits for the old thread, and an error escaping a pass ends the thread with one
 * log line.
 */
#include "platform/net/ThreadComponent.h"
#include "tests/support/LogRecorder.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TestThreadComponent : public QObject
{
    Q_OBJECT
private slots:
    void runsPassAfterPassUntilStopped();
    void handOffRunsOnTheMainThreadAndWaits();
    void handOffErrorIsThrownInTheWorker();
    void waitingForTheEndServesHandOffs();
    void freeingDuringAHandOffDoesNotDeadlock();
    void restartWaitsForTheOldThread();
    void stopRaisesTheStopSignalAndStartClearsIt();
    void errorEscapingThePassEndsTheThreadWithALogLine();
};

// Once WaitFor returns, the pass count stays the same over the next 20 ms, so no pass runs after
// the thread has ended.
void TestThreadComponent::runsPassAfterPassUntilStopped()
{
    std::atomic<int> passes = 0;
    ThreadComponent component([&](ThreadComponent &) {
        ++passes;
        QThread::usleep(100);
    });
    QVERIFY(!component.Active());
    component.Start();
    QVERIFY(component.Active());
    QTRY_VERIFY(passes > 3);
    component.Stop();
    component.WaitFor();
    QVERIFY(!component.Active());
    const int after = passes;
    QTest::qWait(20);
    QCOMPARE(passes.load(), after);
}

void TestThreadComponent::handOffRunsOnTheMainThreadAndWaits()
{
    QThread *const mainThread = QThread::currentThread();
    std::atomic<int> handedOff = 0;
    std::atomic<bool> ranOnMain = true;
    // The worker reads value only after Synchronize returns, so this check relies on the hand-off
    // putting the main thread's write before that read.
    int value = 0; // written only on the main thread, read by the worker after the hand-off
    std::atomic<bool> sawValue = true;
    ThreadComponent component([&](ThreadComponent &self) {
        // The expected value is taken before the hand-off, for example 1 on the first pass, so the
        // worker can later check that it sees what the main thread wrote.
        const int expected = handedOff + 1;
        self.Synchronize([&] {
            ranOnMain = ranOnMain && QThread::currentThread() == mainThread;
            value = expected;
        });
        sawValue = sawValue && value == expected;
        // The fifth pass stops the component from inside the worker.
        if (++handedOff == 5)
            self.Stop();
    });
    component.Start();
    // QTRY_VERIFY processes events while it polls, and that is where the main thread runs the
    // queued hand-offs.
    QTRY_VERIFY(!component.Active());
    QCOMPARE(handedOff.load(), 5);
    QVERIFY(ranOnMain);
    QVERIFY(sawValue);
}

// The exception thrown on the main thread must reach the worker's Synchronize call with its
// message intact.
void TestThreadComponent::handOffErrorIsThrownInTheWorker()
{
    std::atomic<bool> caught = false;
    ThreadComponent component([&](ThreadComponent &self) {
        try {
            self.Synchronize([] { throw std::runtime_error("bad telegram"); });
        } catch (const std::runtime_error &error) {
            caught = QByteArray(error.what()) == "bad telegram";
        }
        self.Stop();
    });
    component.Start();
    QTRY_VERIFY(!component.Active());
    QVERIFY(caught);
}

void TestThreadComponent::waitingForTheEndServesHandOffs()
{
    // The main thread does not return to its event loop: only the wait itself can serve.
    std::atomic<int> served = 0;
    // Each pass blocks in Synchronize while the main thread sleeps, so the worker is stuck when
    // Stop is called. WaitFor returning, with at least one hand-off served, shows that the wait
    // served the hand-off itself.
    ThreadComponent component([&](ThreadComponent &self) { self.Synchronize([&] { ++served; }); });
    component.Start();
    QThread::msleep(20);
    component.Stop();
    component.WaitFor();
    QVERIFY(!component.Active());
    QVERIFY(served >= 1);
}

void TestThreadComponent::freeingDuringAHandOffDoesNotDeadlock()
{
    std::atomic<int> served = 0;
    auto component = std::make_unique<ThreadComponent>(
        [&](ThreadComponent &self) { self.Synchronize([&] { ++served; }); });
    component->Start();
    QThread::msleep(20);
    // The component is destroyed while its worker waits in Synchronize; reset returning at all
    // shows the destructor served the hand-off and let the thread end.
    component.reset();
    QVERIFY(served >= 1);
}

void TestThreadComponent::restartWaitsForTheOldThread()
{
    std::atomic<int> inPass = 0;
    std::atomic<int> mostAtOnce = 0;
    std::atomic<int> passes = 0;
    // Each pass takes 30 ms, so every Start in the loop comes while the previous thread is still
    // inside its pass.
    ThreadComponent component([&](ThreadComponent &) {
        const int now = ++inPass;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        QThread::msleep(30);
        ++passes;
        --inPass;
    });
    for (int i = 0; i < 3; ++i) {
        component.Start();
        QThread::msleep(5);
        component.Stop();
    }
    component.Start();
    QTRY_VERIFY(passes > 4);
    // At most one pass was ever running at once, so each Start waited for the old thread. Needing
    // more than four passes shows the final Start left a thread running.
    QCOMPARE(mostAtOnce.load(), 1);
}

void TestThreadComponent::stopRaisesTheStopSignalAndStartClearsIt()
{
    // The pass loops until the stop signal is raised, so the thread keeps running until Stop.
    ThreadComponent component([](ThreadComponent &self) {
        while (!self.stopSignal().isRaised())
            QThread::usleep(200);
    });
    component.Start();
    QVERIFY(!component.stopSignal().isRaised());
    component.Stop();
    QVERIFY(component.stopSignal().isRaised());
    // Stopped and the raised signal show right after Stop returns, without waiting for the thread
    // to end.
    QVERIFY(component.Stopped());
    // Starting again clears the signal and makes the component active once more.
    component.Start();
    QVERIFY(!component.stopSignal().isRaised());
    QVERIFY(!component.Stopped());
    QVERIFY(component.Active());
}

void TestThreadComponent::errorEscapingThePassEndsTheThreadWithALogLine()
{
    LogRecorder log;
    // Every pass throws, so the thread ends on its first pass. The recorder must then hold exactly
    // one line, carrying the exception's text.
    ThreadComponent component([](ThreadComponent &) { throw std::runtime_error("pass failed"); });
    component.Start();
    QTRY_VERIFY(!component.Active());
    QCOMPARE(log.messages(), QStringList{u"Worker thread ended by an error: pass failed"_s});
}

QTEST_MAIN(TestThreadComponent)
#include "tst_ThreadComponent.moc"
