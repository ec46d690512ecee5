// The bus monitor's cost, side by side in one run: a burst of telegrams from the simulated server
// handled by the main window with the Busmonitor window closed and open, by "nxproject monitor --json"
// to /dev/null, and by a minimal client that only reads the two bytes; then the main window's memory
// with the monitor open over 1,000,000 telegrams. The telegrams come from the members of the
// simulated server's generated project and never match the shutdown settings.
#include "LinkBenchRig.h"
#include "platform/os/Power.h"
#include "project/vocabulary/Vocabulary.h"
#include "tools/norvex-sim/BusPlayer.h"
#include "tools/testkit/ProcessMemory.h"
#include "tray/BusMonitorWindow.h"
#include "tray/TMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Each state is measured five times and the median is reported, which damps one-off stalls.
constexpr int kRuns = 5;

class NoPower : public Power
{
public:
    // The generated telegrams never match the shutdown settings, and PowerOff does nothing even if
    // one did.
    bool SetProcessPrivilege(const QString &, bool) override { return true; }
    void PowerOff() override {}
};

// RUSAGE_SELF covers this whole process; RUSAGE_CHILDREN covers only children that have ended and
// been waited for, which is why nxprojectMonitor reads it after waitForFinished.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec t{};
    // This counts only the calling thread's CPU, so the reader thread's figure excludes the main
    // thread's sending.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this takes the upper middle value; with the five runs used here it is
    // index 2.
    return values[values.size() / 2];
}

// count telegrams from the generated project's members; one in 25 from a module it does not know.
QByteArray busBurst(int count)
{
    const QList<BusPlayer::Member> &members = BusPlayer::members();
    QByteArray bytes;
    // Each telegram is two bytes, which is also how burst and minimalClient turn byte counts back
    // into telegrams.
    bytes.reserve(qsizetype(count) * 2);
    for (int i = 0; i < count; ++i) {
        const BusPlayer::Member &member = members[i % members.size()];
        // Every 25th telegram uses group 0, address i % 256 and function 3; for example, i = 50
        // sends group 0, address 50. The rest cycle through the members with functions 1 to 3.
        bytes += i % 25 == 0 ? Telegram::of(0, i % 256, 3).bytes()
                             : Telegram::of(member.group, member.address, 1 + i % 3).bytes();
    }
    return bytes;
}

// The window linked to the server, with the Busmonitor window and the project whose members it names.
struct Rig
{
    NoPower power;
    LinkBenchRig link{power};
    std::unique_ptr<BusMonitorWindow> monitor;
    qint64 handled = 0;

    QString localDir() const { return link.programDir() + u"/LocalDir"_s; }

    bool start()
    {
        // The members file is written before the link starts and before the monitor is built on
        // that folder.
        BusPlayer::writeMembersFile(localDir() + u"/Demo/Members.xml"_s);
        if (!link.start(u"Group=15\nAddress=250\nFunction=Reset"_s))
            return false;
        monitor = std::make_unique<BusMonitorWindow>(link.window(), Vocabulary::defaultFunctionTexts(),
                                                     localDir(), link.dialogs());
        QObject::connect(&link.window(), &TMessages::telegramHandled, [this] { ++handled; });
        return true;
    }

    // Sends the burst and runs the event loop until the window handled all of it (and, with the
    // monitor open, showed it); returns the process's CPU seconds for it.
    double burst(const QByteArray &bytes)
    {
        // The target is the count so far plus this burst's telegrams; for example, 20,000 bytes
        // raise it by 10,000.
        const qint64 target = handled + bytes.size() / 2;
        const double before = cpuSeconds(RUSAGE_SELF);
        link.send(bytes);
        while (handled < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (monitor->isVisible()) {
            // Flushing the model and processing the resulting events puts the rows on screen
            // inside the measured CPU time.
            monitor->model().flush();
            QCoreApplication::processEvents();
        }
        return cpuSeconds(RUSAGE_SELF) - before;
    }

    ~Rig()
    {
        // The monitor was built on the window, so it is destroyed before the window closes.
        monitor.reset();
        link.closeWindow();
    }
};

int trayBursts(Rig &rig, int count)
{
    const QByteArray bytes = busBurst(count);
    std::vector<double> closed;
    std::vector<double> open;
    bool allShown = true;
    for (int run = 0; run < kRuns; ++run) {
        // Closed and open runs alternate within each iteration, so slow drift of the machine
        // affects both series alike.
        rig.monitor->close();
        closed.push_back(rig.burst(bytes));
        // The model is cleared before showing, so rowCount reflects only this burst, capped at
        // kCapacity.
        rig.monitor->model().clear();
        rig.monitor->showMonitor();
        const int before = rig.monitor->model().received();
        open.push_back(rig.burst(bytes));
        allShown = allShown && rig.monitor->model().received() - before == count &&
                   rig.monitor->model().rowCount() == std::min(count, monitor::BusMonitorModel::kCapacity);
    }
    const double closedCpu = median(closed);
    const double openCpu = median(open);
    std::printf("tray program, burst of %d, monitor closed: %.1f ms CPU (median of %d)\n", count,
                closedCpu * 1e3, kRuns);
    // The overhead is open over closed, minus one; for example, 20 ms closed and 25 ms open print
    // +25%.
    std::printf("tray program, burst of %d, monitor open:   %.1f ms CPU (median of %d), +%.1f %%; %s\n",
                count, openCpu * 1e3, kRuns, (openCpu / closedCpu - 1) * 100,
                allShown ? "every telegram numbered and shown" : "SOME TELEGRAMS MISSING");
    return allShown ? 0 : 1;
}

int trayMemory(Rig &rig, int total)
{
    rig.monitor->showMonitor();
    const QByteArray bytes = busBurst(10000);
    const int first = rig.monitor->model().received();
    qint64 after100k = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // The process is fed in bursts of 10,000, and RSS is read after the burst that reaches
    // 100,000; when total is below that, after100k stays 0.
    for (int sent = 0; sent < total; sent += 10000) {
        rig.burst(bytes);
        if (sent + 10000 == 100000)
            after100k = ProcessMemory::residentKiB(QCoreApplication::applicationPid());
    }
    const qint64 atEnd = ProcessMemory::residentKiB(QCoreApplication::applicationPid());
    const bool all = rig.monitor->model().received() - first == total;
    std::printf(
        "tray program, monitor open, %d telegrams in %.1f s: RSS %lld KiB after 100,000, %lld KiB after "
        "%d; %s, %zu rows kept\n",
        total, double(elapsed.elapsed()) / 1e3, static_cast<long long>(after100k),
        static_cast<long long>(atEnd), total, all ? "none lost" : "SOME LOST",
        rig.monitor->model().kept().size());
    return all ? 0 : 1;
}

int nxprojectMonitor(Rig &rig, const QString &program, int count)
{
    QProcess monitor;
    // Both outputs go to the null device, so the time measured is the monitor's own work and not a
    // terminal's.
    monitor.setStandardOutputFile(QProcess::nullDevice());
    monitor.setStandardErrorFile(QProcess::nullDevice());
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    monitor.start(program,
                  {u"monitor"_s, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(rig.link.port()),
                   u"--json"_s, u"--count"_s, QString::number(count), u"--local-dir"_s, rig.localDir()});
    // Waiting until the server sees one client keeps the burst from being sent before nxproject is
    // connected.
    if (!monitor.waitForStarted() || !rig.link.waitForClients(1)) {
        std::fputs("nxproject monitor did not connect\n", stderr);
        return 1;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    rig.link.send(busBurst(count));
    // The child gets up to 600,000 ms (ten minutes) and must exit with code 0 to count as done.
    const bool done = monitor.waitForFinished(600000) && monitor.exitCode() == 0;
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    std::printf("nxproject monitor --json > /dev/null, burst of %d: %.1f ms, %.0f telegrams/s, %.1f ms CPU "
                "(start-up included)%s\n",
                count, seconds * 1e3, count / seconds, (cpuSeconds(RUSAGE_CHILDREN) - before) * 1e3,
                done ? "" : "; DID NOT END WELL");
    return done ? 0 : 1;
}

int minimalClient(Rig &rig, int count)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(rig.link.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        !rig.link.waitForClients(1)) {
        std::fputs("the minimal client did not connect\n", stderr);
        return 1;
    }
    double cpu = 0;
    qint64 telegrams = 0;
    std::thread reader([&] {
        const double before = threadCpuSeconds();
        char buffer[65536];
        qint64 bytes = 0;
        // The reader stops once count * 2 bytes arrive, or at end of stream or an error.
        while (bytes < qint64(count) * 2) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes += n;
        }
        // Integer division drops the byte of any incomplete telegram.
        telegrams = bytes / 2;
        cpu = threadCpuSeconds() - before;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    rig.link.send(busBurst(count));
    // The reader writes cpu and telegrams, so both are read only after the join.
    reader.join();
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    ::close(fd);
    std::printf("minimal client reading the two bytes, burst of %d: %lld read, %.1f ms, %.0f telegrams/s, "
                "%.2f ms CPU\n",
                count, static_cast<long long>(telegrams), seconds * 1e3, count / seconds, cpu * 1e3);
    // Waiting until the server sees no clients keeps the count right for any later client, which
    // waits for exactly one.
    rig.link.waitForClients(0);
    return telegrams == count ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int burst = args.value(1, u"10000"_s).toInt();
    const int memoryTotal = args.value(2, u"1000000"_s).toInt();
    const int rateCount = args.value(3, u"1000000"_s).toInt();
    Rig rig;
    if (!rig.start()) {
        std::fputs("cannot connect the window to the server\n", stderr);
        return 1;
    }
    int failures = trayBursts(rig, burst);
    failures += trayMemory(rig, memoryTotal);
    // The window leaves the link to the others.
    rig.monitor->close();
    // The window is disconnected before the other clients run, because each of them waits until
    // the server sees exactly one client.
    rig.link.window().btnConnectClick();
    if (!rig.link.waitForClients(0))
        return 1;
    const QString nxproject = QStringLiteral(NX_PROJECT_PATH);
    failures += nxprojectMonitor(rig, nxproject, burst);
    // A second run uses the larger rateCount, so the cost of start-up weighs less in the rate.
    failures += nxprojectMonitor(rig, nxproject, rateCount);
    failures += minimalClient(rig, burst);
    return failures == 0 ? 0 : 1;
}
