/*
 * Grants the shutdown privilege by asking logind's CanPowerOff whether this session may power off,
 * and powers off through logind's PowerOff on the same system bus. Both calls block their caller
 * for at most kCallTimeoutMs.
 */
#include "platform/os/LogindPower.h"

#include "platform/core/Logger.h"

#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.login1"_s;
const QString kPath = u"/org/freedesktop/login1"_s;
const QString kManager = u"org.freedesktop.login1.Manager"_s;
const QString kShutdownPrivilege = u"SeShutdownPrivilege"_s;
// logind answers at once; a bus that does not must not hold the window for long.
constexpr int kCallTimeoutMs = 5000;

} // namespace

LogindPower::LogindPower(QDBusConnection systemBus) : m_bus(std::move(systemBus)) {}

bool LogindPower::SetProcessPrivilege(const QString &name, bool enable)
{
    // Checked before enable, so even dropping an unknown privilege is an error.
    if (name != kShutdownPrivilege)
        throw PowerError(u"Unknown privilege %1"_s.arg(name));
    // Dropping the privilege needs no call to logind.
    if (!enable)
        return true;
    if (!m_bus.isConnected())
        throw PowerError(u"No system bus: %1"_s.arg(m_bus.lastError().message()));
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(kService, kPath, kManager, u"CanPowerOff"_s), QDBus::Block,
                   kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw PowerError(u"CanPowerOff failed: %1"_s.arg(reply.errorMessage()));
    const QString answer = reply.arguments().value(0).toString();
    // Any other answer, such as "challenge" or "no", is refused, and so is a reply without
    // arguments.
    if (answer != u"yes"_s)
        throw PowerError(u"Power-off not allowed: CanPowerOff answered \"%1\""_s.arg(answer));
    return true;
}

void LogindPower::PowerOff()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, u"PowerOff"_s);
    // The one argument is logind's interactive flag; false asks for no authentication prompt.
    call << false;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // A refusal is only logged; the caller gets no sign of it.
    if (reply.type() != QDBusMessage::ReplyMessage)
        Logger::Send(u"PowerOff refused: %1"_s.arg(reply.errorMessage()));
}
