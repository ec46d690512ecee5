/*
 * Runs "nxproject monitor", which prints each bus telegram from the server as one text line or one
 * JSON line. run takes the host and port from the options or else from the tray program's settings
 * file. It picks the project whose member names label the telegrams, opens a TelegramStream and
 * gives it a handler for each telegram and one that flushes the output. A local event loop then
 * runs until the stream emits stopped or a byte arrives on the stop pipe. The SIGINT and SIGTERM
 * handlers write that byte while StopSignals is alive.
 */
#include "cli/MonitorCommand.h"

#include "cli/TelegramStream.h"

#include "monitor/MemberNames.h"
#include "monitor/MonitorProject.h"
#include "monitor/MonitorRow.h"
#include "platform/core/IniFile.h"
#include "project/TDataModuleNXS.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QSocketNotifier>

#include <csignal>
#include <limits>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSettingsFile = u"NXMessages.ini"_s;
// The tray program's own defaults for a settings file without a server.
const QString kDefaultHost = u"192.168.1.151"_s;
constexpr int kDefaultPort = 10001;
// How long open waits for the connection, in milliseconds.
constexpr int kConnectTimeoutMs = 5000;

// Ctrl-C and a polite kill end the monitor through the event loop, so that what was printed is
// flushed and the exit code is 0.
int g_stopPipe[2] = {-1, -1};

// Only write() is called here, which a signal handler may call. The event loop sees the byte
// through a socket notifier on the read end of the pipe.
void requestStop(int)
{
    const char byte = 1;
    // Nothing to do about a full pipe: a stop is already pending then.
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

// Installs the handlers for its lifetime.
class StopSignals
{
public:
    // The pipe is opened before the handlers are set, because a handler writes to its write end.
    // The old actions are kept so that the destructor can restore them.
    StopSignals()
    {
        if (::pipe(g_stopPipe) != 0)
            throw Error(u"cannot set up the Ctrl-C handling"_s);
        struct sigaction action = {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_oldInt);
        ::sigaction(SIGTERM, &action, &m_oldTerm);
    }
    // The handlers are restored before the pipe is closed, so a late signal finds the old action
    // instead of a closed descriptor.
    ~StopSignals()
    {
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::close(g_stopPipe[0]);
        ::close(g_stopPipe[1]);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;
    int readEnd() const { return g_stopPipe[0]; }

private:
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

// Accepts only a whole number from 1 to high. "0", "-5", "abc" and, for a port, "65536" are usage
// errors.
int positiveNumber(const QString &text, int high, const QString &option)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > high)
        throw UsageError(u"--%1 takes a number from 1 to %2, not \"%3\""_s.arg(option).arg(high).arg(text));
    return value;
}

} // namespace

QString MonitorCommand::name() const
{
    return u"monitor"_s;
}

QString MonitorCommand::usage() const
{
    return u"  nxproject monitor [PROJECT] [--host HOST] [--port PORT] [--json] [--count N] [--local-dir "
           u"DIR]\n"
           "      prints each bus telegram as it arrives, with the member's name from LocalDir/PROJECT;\n"
           "      stops after N telegrams or on Ctrl-C, reconnects when the link drops\n"_s;
}

QList<QCommandLineOption> MonitorCommand::options() const
{
    return {{u"host"_s, u"monitor: the server (default: the tray program's settings)."_s, u"host"_s},
            {u"port"_s, u"monitor: the telegram port (default: the tray program's settings)."_s, u"port"_s},
            {u"count"_s, u"monitor: stop after this many telegrams."_s, u"n"_s},
            {u"json"_s, u"monitor: one JSON object a line."_s},
            {u"local-dir"_s, u"monitor: the LocalDir folder."_s, u"dir"_s}};
}

int MonitorCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    if (arguments.size() > 1)
        throw UsageError(u"expected a command and at most one project"_s);
    const AppLocations locations = programLocations();
    const QString settings = locations.configFile(kSettingsFile);
    const IniFile ini(settings);
    const QString host = parser.isSet(u"host"_s) ? parser.value(u"host"_s)
                                                 : ini.readString(u"Server"_s, u"Host"_s, kDefaultHost);
    // A port from the settings file is checked the same way as one given on the command line, so a
    // bad value there is also answered with the usage.
    const int port = positiveNumber(
        parser.isSet(u"port"_s) ? parser.value(u"port"_s)
                                : ini.readString(u"Server"_s, u"Port"_s, QString::number(kDefaultPort)),
        65535, u"port"_s);
    // 0 means no limit. Only a given --count sets one.
    const int count = parser.isSet(u"count"_s) ? positiveNumber(parser.value(u"count"_s),
                                                                std::numeric_limits<int>::max(), u"count"_s)
                                               : 0;
    const bool json = parser.isSet(u"json"_s);
    const QString localDir =
        QDir::cleanPath(parser.isSet(u"local-dir"_s) ? parser.value(u"local-dir"_s) : locations.localDir());
    // The project named on the command line, or else the one configured in the tray program's
    // settings, is passed to choose together with LocalDir.
    const QString project = monitor::MonitorProject::choose(
        localDir, arguments.isEmpty() ? monitor::MonitorProject::configured(settings) : arguments.first());

    // The function texts as the tray program has them, Functions.ini included.
    const QStringList functionTexts = TDataModuleNXS(locations.configDir()).FunctionList;
    monitor::MemberNames names;
    // An empty project name gives an empty folder path instead of LocalDir itself.
    names.setProjectDir(project.isEmpty() ? QString() : QDir(localDir).filePath(project));

    TelegramStream stream(host, quint16(port), m_err);
    stream.open(kConnectTimeoutMs);
    // Status lines go to the error stream, so the output stream holds only telegram lines.
    if (names.problem().isEmpty())
        m_err << u"nxproject: monitoring %1, %2 members from %3\n"_s.arg(stream.address())
                     .arg(names.count())
                     .arg(names.membersFile());
    else
        m_err << u"nxproject: monitoring %1, no member names: %2\n"_s.arg(stream.address(), names.problem());
    m_err.flush();

    int nr = 0;
    stream.setHandlers(
        [&](const Telegram &telegram) {
            // nr counts from 1. With --count 3 the handler returns false after the third line;
            // without --count it always returns true.
            const monitor::MonitorRow row{++nr, QDateTime::currentMSecsSinceEpoch(), telegram,
                                          names.name(telegram.group(), telegram.address)};
            m_out << (json ? row.jsonLine(functionTexts) : row.textLine(functionTexts)) << u'\n';
            return count == 0 || nr < count;
        },
        [this] { m_out.flush(); });

    QEventLoop loop;
    QObject::connect(&stream, &TelegramStream::stopped, &loop, &QEventLoop::quit);
    // The notifier is declared after StopSignals, so it is destroyed before StopSignals closes the
    // pipe it watches. The handlers are restored before the loop and the stream are destroyed.
    const StopSignals stopSignals;
    QSocketNotifier stop(stopSignals.readEnd(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
    // Flushes any lines printed since the last flush, whichever way the loop ended.
    m_out.flush();
    return 0;
}
