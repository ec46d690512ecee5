/*
 * Runs the program against the simulator as separate processes for a test. startSimulator starts
 * the simulator on free ports and learns them from its first two output lines; installProgram then
 * copies the program into its own folder with an ini that points at them, so it must come second;
 * startProgram launches the program with an environment usually taken from environment(). The
 * program's standard error is read as its log, each line stored with its time since start, and
 * waitUntil and waitForLogLine poll that log. The destructor stops whichever processes still run.
 */
#include "tools/testkit/EndToEndRun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = u"NXSXEServerMessages"_s;
constexpr int kProcessTimeoutMs = 5000;

} // namespace

EndToEndRun::EndToEndRun(const QString &programPath, const QString &simulatorPath)
    : m_programPath(programPath), m_simulatorPath(simulatorPath)
{
}

EndToEndRun::~EndToEndRun()
{
    for (QProcess *process : {&m_program, &m_simulator}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        // Asks each process to end, kills it after five seconds, and waits again so the process is
        // reaped before the object goes away.
        process->terminate();
        if (!process->waitForFinished(kProcessTimeoutMs))
            process->kill();
        process->waitForFinished(kProcessTimeoutMs);
    }
}

bool EndToEndRun::startSimulator(const QStringList &arguments)
{
    m_simulator.start(m_simulatorPath,
                      QStringList{u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s} + arguments);
    if (!m_simulator.waitForStarted(kProcessTimeoutMs)) {
        m_error = u"the simulator did not start: %1"_s.arg(m_simulator.errorString());
        return false;
    }
    // The first line names the telegram port, the second the web server.
    QString listening;
    QString web;
    const QDeadlineTimer deadline(10000);
    // Takes the first line into listening and the second into web, stopping once both are filled
    // or after ten seconds in all.
    while (web.isEmpty() && !deadline.hasExpired()) {
        if (!m_simulator.canReadLine() && !m_simulator.waitForReadyRead(int(deadline.remainingTime())))
            break;
        const QString line = QString::fromUtf8(m_simulator.readLine()).trimmed();
        (listening.isEmpty() ? listening : web) = line;
    }
    const QRegularExpressionMatch port =
        QRegularExpression(u"^listening on 127\\.0\\.0\\.1:(\\d+)$"_s).match(listening);
    // On a mismatch the line itself becomes the error, so a simulator line such as "error: cannot
    // listen on ..." reaches the test as it was printed.
    if (!port.hasMatch()) {
        m_error = listening;
        return false;
    }
    const QRegularExpressionMatch site =
        QRegularExpression(u"^web server on (http://127\\.0\\.0\\.1:\\d+)$"_s).match(web);
    if (!site.hasMatch()) {
        m_error = web;
        return false;
    }
    m_serverPort = port.captured(1);
    m_webSite = site.captured(1);
    return true;
}

bool EndToEndRun::installProgram(const QString &settings)
{
    if (!QFile::copy(m_programPath, m_programDir.file(kProgram))) {
        m_error = u"the program could not be copied into %1"_s.arg(m_programDir.path());
        return false;
    }
    // Both the server and the maker's site on loopback, whatever the test adds: the built-in
    // defaults lead to the LAN and to an outside host name.
    m_programDir.write(
        u"NXMessages.ini"_s,
        (u"[Server]\nHost=127.0.0.1\nPort=%1\n[Maker]\nURL=%2\n"_s.arg(m_serverPort, m_webSite) + settings)
            .toUtf8());
    // The folder's write reports failure only by failing the current test, so that is what is
    // checked here.
    if (QTest::currentTestFailed()) {
        m_error = u"NXMessages.ini could not be written"_s;
        return false;
    }
    return true;
}

QProcessEnvironment EndToEndRun::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Enables the program's "norvex" info logging, whose lines are what readLog collects.
    environment.insert(u"QT_LOGGING_RULES"_s, u"norvex.info=true"_s);
    environment.insert(u"HOME"_s, m_programDir.path());
    // The program allows one instance per user and display, found through the runtime folder: a
    // folder of each run's own lets runs side by side each start theirs.
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_programDir.path());
    return environment;
}

bool EndToEndRun::startProgram(const QProcessEnvironment &environment)
{
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_program.setReadChannel(QProcess::StandardError);
    m_program.setWorkingDirectory(m_programDir.path());
    // The clock starts before the process does, so logged times count from the launch.
    m_sinceStart.start();
    m_program.start(m_programDir.file(kProgram), {});
    if (!m_program.waitForStarted(kProcessTimeoutMs)) {
        m_error = u"the program did not start: %1"_s.arg(m_program.errorString());
        return false;
    }
    return true;
}

bool EndToEndRun::simulator(const QByteArray &command)
{
    m_simulator.write(command + '\n');
    return m_simulator.waitForBytesWritten(kProcessTimeoutMs);
}

void EndToEndRun::readLog()
{
    // Waits up to 50 ms for output, then takes every complete line; a partial line stays buffered
    // for the next call.
    m_program.waitForReadyRead(50);
    while (m_program.canReadLine()) {
        QString logged = QString::fromUtf8(m_program.readLine()).trimmed();
        m_rawLog.append(logged);
        // Strips an optional timestamp and the "norvex: " prefix so tests compare bare messages;
        // m_rawLog keeps the lines as read, and m_loggedAt gets one time per entry of m_log.
        static const QRegularExpression stampAndCategory(
            u"^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} )?norvex: "_s);
        logged.remove(stampAndCategory);
        m_log.append(logged);
        m_loggedAt.append(m_sinceStart.elapsed());
    }
}

// Polls without running this thread's event loop: the fakes on the buses answer from threads of their own.
bool EndToEndRun::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // Also gives up as soon as the program is no longer running, since no more log can come.
        if (deadline.hasExpired() || m_program.state() != QProcess::Running)
            return false;
        readLog();
    }
    return true;
}

qint64 EndToEndRun::waitForLogLine(const QString &line, int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // Returns how long the wait took, or -1 on timeout or when the program stopped.
    return waitUntil([&] { return loggedAt(line, count) >= 0; }, timeoutMs) ? waited.elapsed() : -1;
}

qint64 EndToEndRun::loggedAt(const QString &line, int count) const
{
    // Finds the count-th equal line: with count 2 it returns the time of the second match; with
    // count 0 or less no match brings count to 0, so the result is -1.
    for (qsizetype i = 0; i < m_log.size(); ++i) {
        if (m_log[i] == line && --count == 0)
            return m_loggedAt[i];
    }
    return -1;
}
