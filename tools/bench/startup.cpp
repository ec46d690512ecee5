// Start-up and memory of the program as users run it, beside the smallest Qt program that does the
// same at start (bench-startup-reference): from the exec to the main window mapped on the display,
// from the exec to the tray item registered with the notification area, the heap at the map, and
// the resident memory 30 s after the link to the server is up, then the CPU time and the wake-ups of
// the next 20 s, hidden in the tray. Each run gets an X server (Xvfb), a session bus and a fake
// notification area of its own; the programs take turns, round by round.
// Both talk only to the simulated server on loopback; the system bus is an address that leads
// nowhere, so nothing can be powered off.
// With --earlier PATH, an earlier build of the program runs in the same rounds, for a before-and-after.
// Usage: bench-startup [rounds] [--no-memory] [--earlier PATH]
//   rounds default 5; --no-memory skips the memory and idle figures and their wait
#include "ThreadTimes.h"
#include "TrayDesktop.h"
#include "serverlink/LinkLogLines.h"
#include "tools/testkit/EndToEndRun.h"
#include "tools/testkit/ProcessMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QList>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMemoryAfterConnectMs = 30000;
// Then idle, hidden in the tray, for this long.
constexpr int kIdleMs = 20000;
constexpr int kStartTimeoutMs = 20000;

// Notes when the first ordinary top-level window is mapped on a display, and the heap of the
// process that mapped it read at that moment.
class MapWatcher
{
public:
    explicit MapWatcher(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_request_check(m_connection,
                          xcb_change_window_attributes_checked(m_connection, root, XCB_CW_EVENT_MASK, &mask));
        m_thread = std::thread([this] { run(); });
    }
    ~MapWatcher()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    bool valid() const { return xcb_connection_has_error(m_connection) == 0; }
    void watch(qint64 pid) { m_pid = pid; }
    std::optional<Clock::time_point> mappedAt() const
    {
        const std::lock_guard lock(m_mutex);
        return m_mappedAt;
    }
    qint64 heapKiBAtMap() const { return m_heapKiB; }

private:
    void run()
    {
        pollfd watched{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop) {
            if (poll(&watched, 1, 50) <= 0)
                continue;
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const auto now = Clock::now();
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect)
                    noteMap(now);
                std::free(event);
            }
            if (xcb_connection_has_error(m_connection))
                return;
        }
    }
    void noteMap(Clock::time_point now)
    {
        const std::lock_guard lock(m_mutex);
        if (m_mappedAt)
            return;
        m_mappedAt = now;
        if (m_pid > 0)
            m_heapKiB = ProcessMemory::heapKiB(m_pid);
    }

    xcb_connection_t *m_connection;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_pid = 0;
    std::atomic<qint64> m_heapKiB = -1;
    mutable std::mutex m_mutex;
    std::optional<Clock::time_point> m_mappedAt;
};

struct Figures
{
    double mappedMs = 0;
    double trayMs = 0;
    qint64 heapKiB = -1;
    qint64 rssKiB = -1;
    double idleCpuPercent = 0;
    double idleWakeupsPerSecond = 0;
};

// One of the two programs, started on a display, a bus and a desktop of its own.
class Contender
{
public:
    virtual ~Contender() = default;
    virtual bool start(const QProcessEnvironment &environment) = 0;
    virtual bool connected() = 0;
    virtual bool running() const = 0;
    virtual qint64 pid() const = 0;
    virtual QString diagnostics() = 0;
};

class Program : public Contender
{
public:
    explicit Program(EndToEndRun &run) : m_run(run) {}
    bool start(const QProcessEnvironment &environment) override { return m_run.startProgram(environment); }
    bool connected() override
    {
        // One pass of the log reader: the condition holds the second time it is asked.
        bool read = false;
        m_run.waitUntil([&read] { return std::exchange(read, true); }, 1000);
        return m_run.loggedAt(LinkLogLines::ClientConnected) >= 0;
    }
    bool running() const override { return m_run.programState() == QProcess::Running; }
    qint64 pid() const override { return m_run.programId(); }
    QString diagnostics() override { return m_run.logText(); }

private:
    EndToEndRun &m_run;
};

class Reference : public Contender
{
public:
    explicit Reference(QString port) : m_port(std::move(port)) {}
    ~Reference() override
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool start(const QProcessEnvironment &environment) override
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(NX_REFERENCE_PATH), {m_port});
        return m_process.waitForStarted(5000);
    }
    bool connected() override
    {
        m_process.waitForReadyRead(20);
        m_output += m_process.readAllStandardOutput();
        return m_output.contains("connected\n");
    }
    bool running() const override { return m_process.state() == QProcess::Running; }
    qint64 pid() const override { return m_process.processId(); }
    QString diagnostics() override { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QString m_port;
    QProcess m_process;
    QByteArray m_output;
};

// Waits, polling the contender, until condition holds; false on timeout or when it stopped.
bool waitFor(Contender &contender, const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired() || !contender.running())
            return false;
        contender.connected();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Who is measured: the program (this build or an earlier one), or the reference.
struct Contestant
{
    QString label;
    QString programPath; // empty for the reference
};

std::optional<Figures> measure(const Contestant &who, bool memory)
{
    const bool program = !who.programPath.isEmpty();
    const QByteArray label = who.label.toUtf8();
    const auto fail = [&](const QString &why) -> std::optional<Figures> {
        std::fprintf(stderr, "%s: %s\n", label.constData(), qPrintable(why));
        return std::nullopt;
    };
    const TrayDesktop session;
    if (!session.ready())
        return fail(session.error());
    MapWatcher watcher(session.displayName());
    if (!watcher.valid())
        return fail(u"cannot watch the display"_s);

    EndToEndRun run(program ? who.programPath : QStringLiteral(NX_PROGRAM_PATH), QStringLiteral(NX_SIM_PATH));
    if (!run.startSimulator())
        return fail(run.error());
    if (program && !run.installProgram(QString()))
        return fail(run.error());
    const QProcessEnvironment environment = session.environmentFor(run.environment());

    std::unique_ptr<Contender> contender;
    if (program)
        contender = std::make_unique<Program>(run);
    else
        contender = std::make_unique<Reference>(run.serverPort());
    const Clock::time_point started = Clock::now();
    if (!contender->start(environment))
        return fail(u"did not start"_s);
    watcher.watch(contender->pid());
    if (!waitFor(
            *contender, [&] { return watcher.mappedAt() && session.desktop().trayItemRegisteredAt(); },
            kStartTimeoutMs))
        return fail(u"no window mapped or no tray item registered:\n"_s + contender->diagnostics());
    const auto sinceStart = [&](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - started).count();
    };
    Figures figures{sinceStart(*watcher.mappedAt()), sinceStart(*session.desktop().trayItemRegisteredAt()),
                    watcher.heapKiBAtMap()};
    if (!memory)
        return figures;
    if (!waitFor(
            *contender, [&] { return contender->connected(); }, kStartTimeoutMs))
        return fail(u"did not connect:\n"_s + contender->diagnostics());
    const QDeadlineTimer settled(kMemoryAfterConnectMs);
    if (waitFor(
            *contender, [&] { return settled.hasExpired(); }, kMemoryAfterConnectMs + 1000) == false)
        return fail(u"stopped:\n"_s + contender->diagnostics());
    figures.rssKiB = ProcessMemory::residentKiB(contender->pid());
    const ThreadTimes::Sample before = ThreadTimes::sample(contender->pid());
    const QDeadlineTimer idle(kIdleMs);
    if (!waitFor(
            *contender, [&] { return idle.hasExpired(); }, kIdleMs + 1000))
        return fail(u"stopped:\n"_s + contender->diagnostics());
    const ThreadTimes::Figures spent = ThreadTimes::total(before, ThreadTimes::sample(contender->pid()));
    figures.idleCpuPercent = 100.0 * double(spent.runNs) / 1e6 / kIdleMs;
    figures.idleWakeupsPerSecond = double(spent.wakeups) * 1000.0 / kIdleMs;
    return figures;
}

struct Spread
{
    double median = 0;
    double lowest = 0;
    double highest = 0;
};

Spread spread(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.constFirst(), values.constLast()};
}

void printRow(const char *what, const char *unit, const QList<QList<double>> &columns, int decimals = 1)
{
    std::printf("| %s |", what);
    const Spread reference = spread(columns.constLast());
    for (const QList<double> &values : columns) {
        const Spread figures = spread(values);
        std::printf(" %.*f %s (%.*f .. %.*f) |", decimals, figures.median, unit, decimals, figures.lowest,
                    decimals, figures.highest);
    }
    for (qsizetype i = 0; i + 1 < columns.size(); ++i)
        std::printf(" %.2f |", spread(columns[i]).median / reference.median);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool memory = arguments.removeAll(u"--no-memory"_s) == 0;
    QList<Contestant> contestants{{u"program"_s, QStringLiteral(NX_PROGRAM_PATH)}};
    bool valid = true;
    if (const qsizetype at = arguments.indexOf(u"--earlier"_s); at >= 0) {
        valid = at + 1 < arguments.size() && QFileInfo(arguments[at + 1]).isExecutable();
        if (valid)
            contestants.append({u"earlier build"_s, QFileInfo(arguments[at + 1]).absoluteFilePath()});
        arguments.remove(at, valid ? 2 : 1);
    }
    contestants.append({u"reference"_s, QString()});
    const int rounds = arguments.isEmpty() ? 5 : arguments.constFirst().toInt(&valid);
    if (!valid || rounds < 1 || rounds > 1000 || arguments.size() > 1) {
        std::fprintf(stderr, "usage: bench-startup [rounds] [--no-memory] [--earlier PATH]\n");
        return 2;
    }

    // One run of each first, not counted: it brings the libraries and fonts into the page cache.
    for (const Contestant &who : std::as_const(contestants)) {
        if (!measure(who, false))
            return 1;
    }
    QList<QList<Figures>> results(contestants.size());
    for (int round = 0; round < rounds; ++round) {
        // Each goes first in turn, so that none always follows the same one.
        for (qsizetype turn = 0; turn < contestants.size(); ++turn) {
            const qsizetype who = (round + turn) % contestants.size();
            const std::optional<Figures> figures = measure(contestants[who], memory);
            if (!figures)
                return 1;
            results[who].append(*figures);
            std::printf("round %d, %-13s: window mapped %.1f ms, tray item %.1f ms, heap at map %lld KiB",
                        round + 1, qPrintable(contestants[who].label), figures->mappedMs, figures->trayMs,
                        figures->heapKiB);
            if (memory)
                std::printf(", RSS %d s after connecting %lld KiB, idle CPU %.3f %%, %.1f wake-ups/s",
                            kMemoryAfterConnectMs / 1000, figures->rssKiB, figures->idleCpuPercent,
                            figures->idleWakeupsPerSecond);
            std::printf("\n");
            std::fflush(stdout);
        }
    }

    const auto columns = [&](auto member, double scale = 1) {
        QList<QList<double>> all;
        for (const QList<Figures> &runs : std::as_const(results)) {
            QList<double> values;
            for (const Figures &figures : runs)
                values.append(double(figures.*member) * scale);
            all.append(values);
        }
        return all;
    };
    std::printf("\nMedian (lowest .. highest) over %d rounds\n\n| What |", rounds);
    for (const Contestant &who : std::as_const(contestants))
        std::printf(" %s |", qPrintable(who.label));
    for (qsizetype i = 0; i + 1 < contestants.size(); ++i)
        std::printf(" %s against the reference |", qPrintable(contestants[i].label));
    std::printf("\n|---|");
    for (qsizetype i = 0; i < 2 * contestants.size() - 1; ++i)
        std::printf("---|");
    std::printf("\n");
    printRow("exec to main window mapped", "ms", columns(&Figures::mappedMs));
    printRow("exec to tray item registered", "ms", columns(&Figures::trayMs));
    printRow("heap at the window's map", "MiB", columns(&Figures::heapKiB, 1.0 / 1024));
    if (memory) {
        printRow("RSS 30 s after connecting", "MiB", columns(&Figures::rssKiB, 1.0 / 1024));
        printRow("idle CPU in the next 20 s", "% of a core", columns(&Figures::idleCpuPercent), 3);
        printRow("idle wake-ups in the next 20 s", "/s", columns(&Figures::idleWakeupsPerSecond));
    }
    return 0;
}
