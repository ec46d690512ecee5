// Idle cost of the connected program as users run it: hidden in the notification area, on a real
// windowing system (xcb) of its own, painting nothing. For comparison the same quiet period on the
// offscreen platform, which has no notification area, so the window waits minimised and painted,
// and what a bare process waking as often costs on the same machine.
// Both program runs talk only to the simulated server on loopback; the system bus is an address that leads
// nowhere, so nothing can be powered off.
// Usage: bench-idle-tray [seconds] [--threads]   (seconds default 60; --threads lists every thread)
#include "ThreadTimes.h"
#include "TrayDesktop.h"
#include "serverlink/LinkLogLines.h"
#include "tools/testkit/EndToEndRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kConnected = LinkLogLines::ClientConnected;
const QString kDisconnected = u"ClientDisconnected"_s;
const QString kNoTray = u"No notification area on this desktop: the window is minimised to the taskbar"_s;
// The window hides five seconds after it showed; measure only once that is well past.
constexpr qint64 kSettledAfterStartMs = 8000;
constexpr qint64 kSettledAfterConnectMs = 2000;

// Prints the figures between two samples of one process.
void report(const QString &label, const ThreadTimes::Sample &before, const ThreadTimes::Sample &after,
            int seconds, bool perThread)
{
    const ThreadTimes::Figures total = ThreadTimes::total(before, after);
    const QList<std::pair<QString, ThreadTimes::Figures>> threads = ThreadTimes::perThread(before, after);
    const auto percent = [&](qint64 ns) { return 100.0 * double(ns) / 1e9 / seconds; };
    std::printf(
        "idle over %d s, %s, %d threads: CPU %.3f %% of one core, %.1f voluntary context switches/s\n",
        seconds, qPrintable(label), int(after.size()), percent(total.runNs), double(total.wakeups) / seconds);
    if (perThread) {
        for (const auto &[name, figures] : std::as_const(threads))
            std::printf("    %-16s CPU %.3f %%, %.1f wake-ups/s\n", qPrintable(name), percent(figures.runNs),
                        double(figures.wakeups) / seconds);
    }
    std::fflush(stdout);
}

// What a wake-up alone costs on this machine: a bare process that does nothing but sleep in poll()
// as often as the idle program wakes. It ends by itself shortly after the measurement, and at once
// if this benchmark dies.
bool measureFloor(int seconds, bool perThread)
{
    constexpr int kWakeMs = 1000 / 6;
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "floor: fork failed\n");
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int i = 0; i < (seconds + 10) * 1000 / kWakeMs; ++i)
            poll(nullptr, 0, kWakeMs);
        _exit(0);
    }
    QThread::sleep(1);
    const ThreadTimes::Sample before = ThreadTimes::sample(pid);
    QThread::sleep(seconds);
    const ThreadTimes::Sample after = ThreadTimes::sample(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    report(u"a bare process waking 6 times a second (this machine's floor)"_s, before, after, seconds,
           perThread);
    return true;
}

struct Case
{
    QString label;
    bool tray = false;
};

// Starts the program for one case, waits until it is connected and settled, and measures it quietly.
bool measure(const Case &which, int seconds, bool perThread)
{
    const auto fail = [&](const QString &why) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(which.label), qPrintable(why));
        return false;
    };
    std::unique_ptr<TrayDesktop> desktop;
    if (which.tray) {
        desktop = std::make_unique<TrayDesktop>();
        if (!desktop->ready())
            return fail(desktop->error());
    }
    // Last, so that the program stops before the display and buses it talks to.
    EndToEndRun run(QStringLiteral(NX_PROGRAM_PATH), QStringLiteral(NX_SIM_PATH));
    if (!run.startSimulator())
        return fail(run.error());
    // The update check asks the simulated maker's site, so nothing leaves loopback.
    if (!run.installProgram(u"[Maker]\nURL=%1\n"_s.arg(run.webSite())))
        return fail(run.error());

    const QProcessEnvironment environment = which.tray ? desktop->environmentFor(run.environment())
                                                       : TrayDesktop::withoutDesktop(run.environment());
    if (!run.startProgram(environment))
        return fail(run.error());

    if (run.waitForLogLine(kConnected, 1, 20000) < 0)
        return fail(u"the program did not connect:\n"_s + run.logText());
    const qint64 settledAt =
        std::max(kSettledAfterStartMs, run.loggedAt(kConnected) + kSettledAfterConnectMs);
    run.waitUntil([&] { return run.sinceStart() >= settledAt; }, int(settledAt + 1000));
    if (run.programState() != QProcess::Running)
        return fail(u"the program stopped:\n"_s + run.logText());
    if (which.tray && (desktop->desktop().trayItem().isEmpty() || run.log().contains(kNoTray)))
        return fail(u"the program found no notification area, so its window is not hidden:\n"_s +
                    run.logText());

    const qint64 pid = run.programId();
    const qsizetype disconnects = run.log().count(kDisconnected);
    const ThreadTimes::Sample before = ThreadTimes::sample(pid);
    const QDeadlineTimer quiet(qint64(seconds) * 1000);
    run.waitUntil([&] { return quiet.hasExpired(); }, seconds * 1000 + 1000);
    const ThreadTimes::Sample after = ThreadTimes::sample(pid);
    if (run.programState() != QProcess::Running || after.isEmpty())
        return fail(u"the program stopped while measured:\n"_s + run.logText());
    if (run.log().count(kDisconnected) != disconnects)
        return fail(u"the link dropped while measured:\n"_s + run.logText());

    report(which.label, before, after, seconds, perThread);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool perThread = arguments.removeAll(u"--threads"_s) > 0;
    bool valid = true;
    const int seconds = arguments.isEmpty() ? 60 : arguments.constFirst().toInt(&valid);
    if (!valid || seconds < 1 || seconds > 86400 || arguments.size() > 1) {
        std::fprintf(stderr, "usage: bench-idle-tray [seconds] [--threads]\n");
        return 2;
    }
    const bool tray = measure({u"connected, hidden in the tray (xcb)"_s, true}, seconds, perThread);
    const bool offscreen =
        measure({u"connected, minimised (offscreen, no tray)"_s, false}, seconds, perThread);
    const bool floor = measureFloor(seconds, perThread);
    return tray && offscreen && floor ? 0 : 1;
}
