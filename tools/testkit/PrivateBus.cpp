/*
 * Runs a dbus-daemon on a socket in its own temporary folder with a generated configuration and
 * keeps the address it prints; on failure the address stays empty and error says why. The
 * destructor terminates the daemon, killing it if it lingers.
 */
#include "tools/testkit/PrivateBus.h"

#include <QFile>

using namespace Qt::StringLiterals;

PrivateBus::PrivateBus()
{
    const QString config = m_dir.filePath(u"bus.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = u"cannot write %1"_s.arg(config);
        return;
    }
    // The policy lets any connection own any name and send anywhere, so fake services can claim
    // well-known names.
    file.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>custom</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
            .arg(m_dir.filePath(u"bus"_s))
            .toUtf8());
    file.close();
    // --print-address=1 writes the address to stdout, read as the first line; --nofork keeps the
    // daemon as the child process.
    m_daemon.start(u"dbus-daemon"_s, {u"--config-file="_s + config, u"--nofork"_s, u"--print-address=1"_s});
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000)) {
        m_error = u"dbus-daemon did not start: %1"_s.arg(m_daemon.errorString());
        return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // Rejects an answer naming a bus other than this folder's socket.
    if (!isOwnAddress(m_address)) {
        m_error = u"dbus-daemon answered an unexpected address %1"_s.arg(m_address);
        m_address.clear();
    }
}

PrivateBus::~PrivateBus()
{
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

bool PrivateBus::isOwnAddress(const QString &address) const
{
    // A prefix test, since a printed address may carry further key=value parts after the path.
    return address.startsWith(u"unix:path="_s + m_dir.filePath(u"bus"_s));
}
