// The guard that every test runs under (tools/testkit/LoopbackGuard.cpp): what a process may reach,
// and that the program itself ends at its first reach beyond loopback. A refused reach never
// leaves the machine here, guard or not: 0.0.0.0 is this host to Linux.
#include "tools/testkit/TempProgramDir.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRefused = 86;

// Runs what in a child process and returns its exit status; the guard ends a refused child.
int inChild(const std::function<void()> &what)
{
    const pid_t child = fork();
    if (child == 0) {
        what();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool guardLoaded()
{
    return dlsym(RTLD_DEFAULT, "nx_loopback_guard_active") != nullptr;
}

} // namespace

class TestLoopbackGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connections_data();
    void connections();
    void nameLookUps_data();
    void nameLookUps();
    void programEndsAtItsFirstReachBeyondLoopback();
};

void TestLoopbackGuard::initTestCase()
{
    QVERIFY2(guardLoaded(), "the test runs without the loopback guard (LD_PRELOAD)");
}

void TestLoopbackGuard::connections_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("127.0.0.1") << AF_INET << u"127.0.0.1"_s << 0;
    QTest::newRow("127.1.2.3") << AF_INET << u"127.1.2.3"_s << 0;
    QTest::newRow("::1") << AF_INET6 << u"::1"_s << 0;
    QTest::newRow("::ffff:127.0.0.1") << AF_INET6 << u"::ffff:127.0.0.1"_s << 0;
    QTest::newRow("0.0.0.0") << AF_INET << u"0.0.0.0"_s << kRefused;
    QTest::newRow("::ffff:0.0.0.0") << AF_INET6 << u"::ffff:0.0.0.0"_s << kRefused;
}

// Port 9 (discard): nothing listens there, so an allowed connection is simply refused by the host.
void TestLoopbackGuard::connections()
{
    QFETCH(int, family);
    QFETCH(QString, address);
    QFETCH(int, exitCode);
    const QByteArray text = address.toLatin1();
    const int status = inChild([&] {
        const int fd = socket(family, SOCK_STREAM, 0);
        if (family == AF_INET) {
            sockaddr_in in{};
            in.sin_family = AF_INET;
            in.sin_port = htons(9);
            inet_pton(AF_INET, text.constData(), &in.sin_addr);
            (void)::connect(fd, reinterpret_cast<const sockaddr *>(&in), sizeof in);
        } else {
            sockaddr_in6 in6{};
            in6.sin6_family = AF_INET6;
            in6.sin6_port = htons(9);
            inet_pton(AF_INET6, text.constData(), &in6.sin6_addr);
            (void)::connect(fd, reinterpret_cast<const sockaddr *>(&in6), sizeof in6);
        }
    });
    QCOMPARE(status, exitCode);
}

void TestLoopbackGuard::nameLookUps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("localhost") << u"localhost"_s << 0;
    QTest::newRow("LOCALHOST") << u"LOCALHOST"_s << 0;
    QTest::newRow("a numeric address") << u"192.0.2.1"_s << 0;
    QTest::newRow("::1") << u"::1"_s << 0;
    QTest::newRow("the maker's site") << u"www.norvex.example"_s << kRefused;
    QTest::newRow("localhost as a subdomain") << u"localhost.norvex.example"_s << kRefused;
}

void TestLoopbackGuard::nameLookUps()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    // The connection test proves the guard is there; a name is looked up only behind it.
    QVERIFY(guardLoaded());
    const QByteArray text = name.toLatin1();
    const int status = inChild([&] {
        addrinfo hints{};
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo *result = nullptr;
        if (getaddrinfo(text.constData(), "9", &hints, &result) == 0)
            freeaddrinfo(result);
    });
    QCOMPARE(status, exitCode);
}

// A server address that leads away from loopback: the program is ended at its first attempt,
// which the watchdog makes six seconds after the start.
void TestLoopbackGuard::programEndsAtItsFirstReachBeyondLoopback()
{
    const TempProgramDir dir;
    QVERIFY(QFile::copy(QStringLiteral(NX_PROGRAM_PATH), dir.file(u"NXSXEServerMessages"_s)));
    dir.write(u"NXMessages.ini"_s, "[Server]\nHost=0.0.0.0\nPort=9\n[Maker]\nURL=http://127.0.0.1:9\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, dir.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, u"unix:path=%1/no-bus"_s.arg(dir.path()));
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(dir.file(u"NXSXEServerMessages"_s), {});
    QVERIFY(program.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), kRefused);
    QVERIFY2(err.contains(u"loopback guard: connection to 0.0.0.0:9 refused"_s), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestLoopbackGuard)
#include "tst_LoopbackGuard.moc"
