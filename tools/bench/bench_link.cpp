// Telegram pick-up latency and burst throughput of the main window's server link, against the
// simulated server's telegram side in a thread of its own. Every telegram sent matches the
// shutdown settings, so the end of HandleTelegram is the recording power-off below; nothing is
// ever powered off.
#include "LinkBenchRig.h"
#include "platform/net/TcpClient.h"
#include "platform/os/Power.h"
#include "serverlink/Telegram.h"
#include "tray/TMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// Stands for the power-off: the moment it is asked for is the end of the telegram's handling.
class RecordingPower : public Power
{
public:
    bool SetProcessPrivilege(const QString &, bool) override { return true; }
    void PowerOff() override { onPowerOff(); }
    std::function<void()> onPowerOff;
};

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The window linked to the server, with the power-off that records when a telegram's handling ended.
struct Rig
{
    RecordingPower power;
    LinkBenchRig link{power};

    bool start() { return link.start(u"Group=5\nAddress=0\nFunction=Reset"_s); }
};

double percentile(std::vector<std::int64_t> sorted, double p)
{
    const std::size_t index = std::min(sorted.size() - 1, std::size_t(p * double(sorted.size() - 1) + 0.5));
    return double(sorted[index]) / 1000.0;
}

int latency(int count)
{
    Rig rig;
    if (!rig.start()) {
        std::fputs("cannot connect the window to the server\n", stderr);
        return 1;
    }
    const QByteArray telegram = Telegram::of(5, 0, 1).bytes();
    std::atomic<std::int64_t> sentAt = 0;
    std::vector<std::int64_t> samples;
    samples.reserve(std::size_t(count));
    rig.power.onPowerOff = [&] {
        samples.push_back(nowNs() - sentAt);
        // Quitting closes the window, which frees the reader: not from inside the reader's hand-off.
        if (int(samples.size()) == count)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        else
            QTimer::singleShot(1, [&] { rig.link.send(telegram, [&sentAt] { sentAt = nowNs(); }); });
    };
    rig.link.send(telegram, [&sentAt] { sentAt = nowNs(); });
    QCoreApplication::exec();
    std::sort(samples.begin(), samples.end());
    std::printf("latency over %d telegrams (server write to end of HandleTelegram): median %.1f us, "
                "p99 %.1f us, max %.1f us\n",
                count, percentile(samples, 0.5), percentile(samples, 0.99), double(samples.back()) / 1000.0);
    return 0;
}

int throughput(int count)
{
    Rig rig;
    if (!rig.start()) {
        std::fputs("cannot connect the window to the server\n", stderr);
        return 1;
    }
    // Telegram i carries address i mod 256; the window expects the next address each time, so a lost,
    // doubled or reordered telegram stops the matches until the address comes round again.
    QByteArray burst;
    burst.reserve(qsizetype(count) * 2);
    for (int i = 0; i < count; ++i)
        burst += Telegram::of(5, i % 256, 1).bytes();
    int handled = 0;
    rig.power.onPowerOff = [&] {
        ++handled;
        const QSignalBlocker quiet(rig.link.window().edActAd);
        rig.link.window().edActAd->setText(QString::number(handled % 256));
        if (handled == count)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    QTimer stall;
    int lastHandled = -1;
    QObject::connect(&stall, &QTimer::timeout, [&] {
        if (handled == lastHandled)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        lastHandled = handled;
    });
    stall.start(5000);
    QElapsedTimer elapsed;
    elapsed.start();
    rig.link.send(burst);
    QCoreApplication::exec();
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    std::printf("burst of %d telegrams: %d handled in order, %s; %.2f s, %.0f telegrams/s\n", count, handled,
                handled == count ? "none lost" : "SOME LOST OR OUT OF ORDER", seconds,
                double(handled) / seconds);
    return handled == count ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    if (mode == u"latency"_s)
        return latency(args.value(2, u"10000"_s).toInt());
    if (mode == u"throughput"_s)
        return throughput(args.value(2, u"1000000"_s).toInt());
    std::fputs("usage: bench-link latency [count] | throughput [count]\n", stderr);
    return 2;
}
