#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own, listening on a socket in a temporary folder. It stands in
// for the system bus, so nothing ever reaches the machine's real logind.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon could not be started.
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    // Whether address is a bus that such a test daemon started: a socket inside its own folder.
    bool isOwnAddress(const QString &address) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};
