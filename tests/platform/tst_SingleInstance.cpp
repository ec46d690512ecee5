// One instance per user and display: a second start asks the first to show itself and ends.
#include "platform/os/SingleInstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartActivatesTheFirst();
    void otherDisplaysRunTheirOwn();
    void lockOfAnEndedInstanceIsTakenOver();
    void silentHolderOfTheLockIsAnError();
    void keyNamesTheDisplay_data();
    void keyNamesTheDisplay();
};

void TestSingleInstance::secondStartActivatesTheFirst()
{
    const QTemporaryDir runtime;
    SingleInstance first(runtime.path(), u"nxmessages-:0"_s);
    QVERIFY(first.claim());
    QSignalSpy activation(&first, &SingleInstance::activationRequested);
    for (int start = 1; start <= 2; ++start) {
        SingleInstance later(runtime.path(), u"nxmessages-:0"_s);
        QVERIFY(!later.claim());
        QTRY_COMPARE(activation.count(), start);
    }
}

void TestSingleInstance::otherDisplaysRunTheirOwn()
{
    const QTemporaryDir runtime;
    SingleInstance one(runtime.path(), u"nxmessages-:0"_s);
    SingleInstance other(runtime.path(), u"nxmessages-:1"_s);
    QVERIFY(one.claim());
    QVERIFY(other.claim());
}

void TestSingleInstance::lockOfAnEndedInstanceIsTakenOver()
{
    const QTemporaryDir runtime;
    {
        SingleInstance ended(runtime.path(), u"key"_s);
        QVERIFY(ended.claim());
    }
    SingleInstance next(runtime.path(), u"key"_s);
    QVERIFY(next.claim());

    // A lock file left by a process that died without cleaning up.
    const QTemporaryDir crashed;
    QFile lock(crashed.filePath(u"key.lock"_s));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("2147483646\nNXSXEServerMessages\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance afterCrash(crashed.path(), u"key"_s);
    QVERIFY(afterCrash.claim());
}

void TestSingleInstance::silentHolderOfTheLockIsAnError()
{
    const QTemporaryDir runtime;
    SingleInstance holder(runtime.path(), u"key"_s);
    QVERIFY(holder.claim());
    QVERIFY(QFile::remove(runtime.filePath(u"key.socket"_s)));
    SingleInstance later(runtime.path(), u"key"_s, 200);
    try {
        later.claim();
        QFAIL("a lock holder that does not answer went unnoticed");
    } catch (const SingleInstanceError &error) {
        QVERIFY2(error.message().contains(runtime.filePath(u"key.socket"_s)), qPrintable(error.message()));
    }
}

void TestSingleInstance::keyNamesTheDisplay_data()
{
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("x11");
    QTest::addColumn<QString>("key");
    QTest::newRow("X display") << QByteArray() << QByteArray(":0") << u"nxmessages-:0"_s;
    QTest::newRow("Wayland first") << QByteArray("wayland-0") << QByteArray(":1")
                                   << u"nxmessages-wayland-0"_s;
    QTest::newRow("remote display") << QByteArray() << QByteArray("host/unix:10.0")
                                    << u"nxmessages-host_unix:10.0"_s;
    QTest::newRow("none") << QByteArray() << QByteArray() << u"nxmessages-nodisplay"_s;
}

void TestSingleInstance::keyNamesTheDisplay()
{
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, x11);
    QFETCH(QString, key);
    qputenv("WAYLAND_DISPLAY", wayland);
    qputenv("DISPLAY", x11);
    QCOMPARE(SingleInstance::keyForDisplay(), key);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
