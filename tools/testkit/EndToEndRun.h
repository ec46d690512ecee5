#pragma once

#include "tools/testkit/TempProgramDir.h"

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// The real program copied into a temporary program folder, run against the simulated Norvex server;
// it keeps what the program logs and when each line arrived.
class EndToEndRun
{
public:
    // Runs the program built at programPath against the simulator built at simulatorPath.
    EndToEndRun(const QString &programPath, const QString &simulatorPath);
    // Stops the program, then the simulator: terminated, and killed if they linger.
    ~EndToEndRun();
    EndToEndRun(const EndToEndRun &) = delete;
    EndToEndRun &operator=(const EndToEndRun &) = delete;

    // Starts the simulator on free ports with the extra arguments and reads the ports it reports.
    bool startSimulator(const QStringList &arguments = {});
    // Copies the program into its folder with an NXMessages.ini that names the simulator as the
    // server and as the maker's site, plus settings.
    bool installProgram(const QString &settings);
    // The system environment with the program's info log on stderr and its folder as home and
    // runtime folder.
    QProcessEnvironment environment() const;
    // Starts the installed program in its folder; the clock of loggedAt() starts with it.
    bool startProgram(const QProcessEnvironment &environment);
    // Hands the simulator one command line.
    bool simulator(const QByteArray &command);
    // Reads the program's log until condition holds; false on timeout or when the program stopped.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
    // Waits until the program has logged line count times; the time that took in ms, -1 if it did not.
    qint64 waitForLogLine(const QString &line, int count, int timeoutMs);
    // Time since the program started at which it logged line for the count-th time; -1 if not yet.
    qint64 loggedAt(const QString &line, int count = 1) const;
    // Time since the program started.
    qint64 sinceStart() const { return m_sinceStart.elapsed(); }
    // The program's log lines so far, without the time stamp and the logger's "norvex: " prefix.
    const QStringList &log() const { return m_log; }
    // The program's log lines as it wrote them, with time stamp and category.
    const QStringList &rawLog() const { return m_rawLog; }
    // The program's log so far as one text, for failure messages.
    QString logText() const { return m_log.join(u'\n'); }
    // The simulator's telegram port.
    QString serverPort() const { return m_serverPort; }
    // The web address of the simulated maker's web server.
    QString webSite() const { return m_webSite; }
    // Whether the program still runs.
    QProcess::ProcessState programState() const { return m_program.state(); }
    // The running program's process id, 0 when it does not run.
    qint64 programId() const { return m_program.processId(); }
    // The program's temporary folder.
    const TempProgramDir &programDir() const { return m_programDir; }
    // Why the last start or install failed.
    QString error() const { return m_error; }

private:
    void readLog();

    QString m_programPath;
    QString m_simulatorPath;
    TempProgramDir m_programDir;
    QProcess m_simulator;
    QProcess m_program;
    QString m_serverPort;
    QString m_webSite;
    QString m_error;
    QElapsedTimer m_sinceStart;
    QStringList m_log;
    QStringList m_rawLog;
    QList<qint64> m_loggedAt;
};
