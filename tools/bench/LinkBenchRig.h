#pragma once

#include "tools/norvex-sim/TelegramServer.h"
#include "tools/testkit/FakeDialogs.h"
#include "tools/testkit/FakeShell.h"
#include "tools/testkit/FakeTrayHost.h"
#include "tray/TMessages.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

class Power;

// The real main window, offscreen and without a tray, linked to the simulated server's telegram
// side in a thread of its own: what the server-link benchmarks drive.
class LinkBenchRig
{
public:
    explicit LinkBenchRig(Power &power) : m_power(power) {}
    ~LinkBenchRig();
    LinkBenchRig(const LinkBenchRig &) = delete;
    LinkBenchRig &operator=(const LinkBenchRig &) = delete;

    // Starts the server, writes settings with this [SDAction] section body, makes the window and
    // connects it; false when any of that failed.
    bool start(const QString &shutdownSettings);

    const QString &programDir() const { return m_programDir; }
    TMessages &window() const { return *m_window; }
    FakeDialogs &dialogs() { return m_dialogs; }
    quint16 port() const { return m_server->port(); }
    int clients();
    // Serves the event loop until the server has this many clients (at most ten seconds).
    bool waitForClients(int count);
    // Sends the bytes from the server's thread; beforeSend runs there just before.
    void send(const QByteArray &bytes, std::function<void()> beforeSend = {});
    // Destroys the window first, for a caller whose widgets depend on it.
    void closeWindow() { m_window.reset(); }

private:
    QTemporaryDir m_dir;
    QString m_programDir = m_dir.path();
    FakeDialogs m_dialogs;
    FakeTrayHost m_noTray{false};
    FakeShell m_shell;
    Power &m_power;
    QThread m_serverThread;
    TelegramServer *m_server = nullptr;
    std::unique_ptr<TMessages> m_window;
};
