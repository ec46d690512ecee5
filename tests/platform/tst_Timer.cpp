/*
 * Checks that enabling an already running Timer keeps its current countdown, while switching it
 * off and on starts the interval again from zero.
 */
#include "platform/core/Timer.h"

#include <QSignalSpy>
#include <QTest>

class TestTimer : public QObject
{
    Q_OBJECT
private slots:
    void switchingOnWhileOnKeepsTheRunningInterval();
    void switchingOffAndOnStartsAnew();
};

void TestTimer::switchingOnWhileOnKeepsTheRunningInterval()
{
    Timer timer(200);
    QSignalSpy ticks(&timer, &Timer::timeout);
    timer.setEnabled(true);
    QTest::qWait(120);
    // A QTimer::start() here would push the tick to 320 ms.
    timer.setEnabled(true);
    // 120 ms of the 200 ms interval have passed, so the tick arrives within 150 ms only if the
    // second enable left the countdown alone.
    QVERIFY(ticks.wait(150));
    QVERIFY(timer.isEnabled());
}

void TestTimer::switchingOffAndOnStartsAnew()
{
    Timer timer(150);
    QSignalSpy ticks(&timer, &Timer::timeout);
    timer.setEnabled(true);
    QTest::qWait(100);
    timer.setEnabled(false);
    QVERIFY(!timer.isEnabled());
    timer.setEnabled(true);
    // Had the countdown been kept, the tick would have come 50 ms after re-enabling; no tick after
    // 90 ms shows it restarted, and one then arrives near 150 ms.
    QTest::qWait(90);
    QCOMPARE(ticks.count(), 0);
    QVERIFY(ticks.wait(200));
}

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_Timer.moc"
