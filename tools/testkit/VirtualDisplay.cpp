/*
 * Starts Xvfb, reads the display number it prints and keeps ":number" as the name; on failure the
 * name stays empty and error says why. The destructor terminates the server, killing it if it
 * lingers.
 */
#include "tools/testkit/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

VirtualDisplay::VirtualDisplay()
{
    // -displayfd lets the server pick a free display and tell its number, so tests running side
    // by side never race for one.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // Stderr goes to the null device; only stdout is read.
    m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s,
                               u"1024x768x24"_s});
    if (!m_server.waitForStarted(5000)) {
        m_error = u"Xvfb did not start: %1"_s.arg(m_server.errorString());
        return;
    }
    QDeadlineTimer deadline(10000);
    // Waits until a whole line arrives, the server exits or ten seconds pass; an answer "99" gives
    // the name ":99".
    while (!m_server.canReadLine() && m_server.state() == QProcess::Running && !deadline.hasExpired())
        m_server.waitForReadyRead(int(deadline.remainingTime()));
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    // An empty or non-numeric answer, as after a timeout, is refused.
    if (!QRegularExpression(u"^\\d+$"_s).match(number).hasMatch()) {
        m_error = u"Xvfb named no display (it answered \"%1\")"_s.arg(number);
        return;
    }
    m_name = u':' + number;
}

VirtualDisplay::~VirtualDisplay()
{
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished(5000);
}
