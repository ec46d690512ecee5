// One instance per user and display: a second start asks the first to show itself and ends.
#include "platform/os/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Cases claim locks keyed by display in temporary folders; claim returns true for the instance
// that gets the lock, false for a later one that handed activation to it, and throws
// SingleInstanceError when it can do neither.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartActivatesTheFirst();
    void otherDisplaysRunTheirOwn();
    void lockOfAnEndedInstanceIsTakenOver();
    void lockHeldByAnotherProcessUntilItIsKilled();
    void silentHolderOfTheLockIsAnError();
    void keyNamesTheDisplay_data();
    void keyNamesTheDisplay();
    void refusesAFolderThatIsNotThisUsersAlone_data();
    void refusesAFolderThatIsNotThisUsersAlone();
    void runtimeFolderIsThisUsersOwn_data();
    void runtimeFolderIsThisUsersOwn();
};

void TestSingleInstance::secondStartActivatesTheFirst()
{
    const QTemporaryDir runtime;
    SingleInstance first(runtime.path(), u"nxmessages-:0"_s);
    QVERIFY(first.claim());
    QSignalSpy activation(&first, &SingleInstance::activationRequested);
    // Each later start is refused, and the first sees one more activation each time, so the count
    // follows the loop: 1, then 2.
    for (int start = 1; start <= 2; ++start) {
        SingleInstance later(runtime.path(), u"nxmessages-:0"_s);
        QVERIFY(!later.claim());
        // The activation reaches the first instance through the event loop, so the count is polled
        // rather than read at once.
        QTRY_COMPARE(activation.count(), start);
    }
}

void TestSingleInstance::otherDisplaysRunTheirOwn()
{
    const QTemporaryDir runtime;
    SingleInstance one(runtime.path(), u"nxmessages-:0"_s);
    // Different keys mean different locks, so both instances claim in the same folder.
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
    // The first instance was destroyed at the end of the block, so its lock is free again.
    SingleInstance next(runtime.path(), u"key"_s);
    QVERIFY(next.claim());

    // A lock file left by a process that died without cleaning up.
    const QTemporaryDir crashed;
    QFile lock(crashed.filePath(u"key.lock"_s));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // No process holds a lock on this hand-written file, so claim must take it over whatever its
    // contents say.
    lock.write("2147483646\nNXSXEServerMessages\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance afterCrash(crashed.path(), u"key"_s);
    QVERIFY(afterCrash.claim());
}

void TestSingleInstance::lockHeldByAnotherProcessUntilItIsKilled()
{
    const QTemporaryDir runtime;
    const QString lockPath = runtime.filePath(u"key.lock"_s);
    // Another process holds the lock (util-linux flock takes the same lock) and does not answer; the
    // command it runs keeps no copy of the lock and ends when its input closes.
    QProcess holder;
    // With --nonblock flock fails at once if the lock is taken, and with --close cat does not
    // inherit the lock, so only flock holds it while cat waits on its input.
    holder.start(u"flock"_s, {u"--nonblock"_s, u"--close"_s, lockPath, u"cat"_s});
    QVERIFY(holder.waitForStarted());
    QTRY_VERIFY(QFile::exists(lockPath));
    // The file appears before flock is certain to hold the lock, hence the extra pause.
    QTest::qWait(100);
    // The holder never answers, so with 200 as its third argument claim gives up and raises.
    SingleInstance later(runtime.path(), u"key"_s, 200);
    QVERIFY_THROWS_EXCEPTION(SingleInstanceError, later.claim());

    // Killed, it holds nothing: the next start takes the lock without waiting for anything.
    holder.kill();
    QVERIFY(holder.waitForFinished());
    // Closing the pipe that cat reads from ends cat as well.
    holder.closeWriteChannel();
    SingleInstance next(runtime.path(), u"key"_s, 200);
    QVERIFY(next.claim());
}

void TestSingleInstance::silentHolderOfTheLockIsAnError()
{
    const QTemporaryDir runtime;
    SingleInstance holder(runtime.path(), u"key"_s);
    QVERIFY(holder.claim());
    // The holder keeps its lock but loses its socket, so a later start finds the lock taken and
    // nobody to ask.
    QVERIFY(QFile::remove(runtime.filePath(u"key.socket"_s)));
    SingleInstance later(runtime.path(), u"key"_s, 200);
    try {
        later.claim();
        QFAIL("a lock holder that does not answer went unnoticed");
    } catch (const SingleInstanceError &error) {
        // The message names the socket it could not reach.
        QVERIFY2(error.message().contains(runtime.filePath(u"key.socket"_s)), qPrintable(error.message()));
        // A stale lock says what to do about it.
        QVERIFY2(error.message().contains(u"If no other instance runs, remove "_s +
                                          runtime.filePath(u"key.lock"_s)),
                 qPrintable(error.message()));
    }
}

void TestSingleInstance::keyNamesTheDisplay_data()
{
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("x11");
    QTest::addColumn<QString>("key");
    // WAYLAND_DISPLAY wins over DISPLAY, a slash becomes an underscore as in "host_unix:10.0", and
    // with neither set the key ends in "nodisplay".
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
    // An empty value is set rather than unset, and the "none" row shows keyForDisplay treats it as
    // absent; these variables are not restored afterwards.
    qputenv("WAYLAND_DISPLAY", wayland);
    qputenv("DISPLAY", x11);
    QCOMPARE(SingleInstance::keyForDisplay(), key);
}

void TestSingleInstance::refusesAFolderThatIsNotThisUsersAlone_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("reason");
    QTest::newRow("writable by everyone") << u"mode 0777"_s << u"others can write to it (mode 0777)"_s;
    QTest::newRow("writable by the group") << u"mode 0770"_s << u"others can write to it (mode 0770)"_s;
    QTest::newRow("a symbolic link to a folder") << u"link"_s << u"it is not a folder"_s;
    QTest::newRow("a file") << u"file"_s << u"it is not a folder"_s;
    // For root, "/" belongs to the user itself, so this row is added only for other users.
    if (::geteuid() != 0)
        QTest::newRow("another user's folder") << u"root"_s << u"it belongs to user 0"_s;
}

void TestSingleInstance::refusesAFolderThatIsNotThisUsersAlone()
{
    QFETCH(QString, make);
    QFETCH(QString, reason);
    const QTemporaryDir base;
    QString folder = base.filePath(u"runtime"_s);
    if (make.startsWith(u"mode"_s)) {
        QVERIFY(QDir().mkdir(folder));
        // mid(5) skips "mode " and leaves "0777", read in base 8 as 511.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(make.mid(5).toInt(nullptr, 8))) == 0);
    } else if (make == u"link"_s) {
        QVERIFY(QDir().mkdir(base.filePath(u"real"_s)));
        // The path is a symbolic link to a real folder, and it must be refused as not a folder.
        QVERIFY(QFile::link(base.filePath(u"real"_s), folder));
    } else if (make == u"file"_s) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        // The "root" row uses "/", which belongs to user 0.
        folder = u"/"_s;
    }
    SingleInstance instance(folder, u"nxmessages-:0"_s);
    try {
        instance.claim();
        QFAIL("claimed a lock in a folder that others can change");
    } catch (const SingleInstanceError &error) {
        QVERIFY2(error.message().contains(folder) && error.message().contains(reason),
                 qPrintable(error.message()));
    }
    // A refused claim must leave no lock file behind in the folder.
    QVERIFY(!QFile::exists(QDir(folder).filePath(u"nxmessages-:0.lock"_s)));
}

void TestSingleInstance::runtimeFolderIsThisUsersOwn_data()
{
    // setRuntime says whether XDG_RUNTIME_DIR is set, mode is the permission given to that folder,
    // and taken whether runtimeFolder returns it.
    QTest::addColumn<bool>("setRuntime");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a private runtime folder is taken") << true << u"0700"_s << true;
    QTest::newRow("a runtime folder others can write is not") << true << u"0777"_s << false;
    QTest::newRow("no runtime folder") << false << QString() << false;
}

void TestSingleInstance::runtimeFolderIsThisUsersOwn()
{
    QFETCH(bool, setRuntime);
    QFETCH(QString, mode);
    QFETCH(bool, taken);
    const QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QTemporaryDir temp;
    // TMPDIR points at a fresh folder, so the fallback is created there and not in the shared
    // temporary folder.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    if (setRuntime) {
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(mode.toInt(nullptr, 8))) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    // Both variables are restored right after this call, before any check can fail and leave the
    // case early.
    const QString folder = SingleInstance::runtimeFolder();
    saved.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", saved);
    savedTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemp);
    if (taken) {
        QCOMPARE(folder, runtime.path());
        return;
    }
    // The fallback is "nxmessages-" plus the effective user id under TMPDIR, for example
    // "nxmessages-1000" for user 1000.
    QCOMPARE(folder, QDir(temp.path()).filePath(u"nxmessages-%1"_s.arg(::geteuid())));
    SingleInstance instance(folder, u"key"_s);
    // The fallback folder has to pass the same checks as any runtime folder, so the claim must
    // succeed there.
    QVERIFY(instance.claim());
    // The fallback must end with no read or write permission for group or others.
    QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther |
                                                QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
