#pragma once

#include <QProcess>
#include <QString>

// An X server of the test's own (Xvfb) on the first free display, reachable only through its
// local socket. Programs that need a real windowing system, such as a tray icon, run on it.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":<number>", or empty when the server could not be started.
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_name;
    QString m_error;
};
