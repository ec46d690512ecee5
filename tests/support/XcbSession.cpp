#include "tests/support/XcbSession.h"

using namespace Qt::StringLiterals;

bool XcbSession::start()
{
    m_systemBus = std::make_unique<PrivateBus>();
    if (m_systemBus->address().isEmpty()) {
        m_error = u"system bus: "_s + m_systemBus->error();
        return false;
    }
    m_logind = std::make_unique<FakeLogind>(m_systemBus->address());
    if (!m_logind->registered()) {
        m_error = u"the fake logind did not register on the system bus"_s;
        return false;
    }
    m_sessionBus = std::make_unique<PrivateBus>();
    if (m_sessionBus->address().isEmpty()) {
        m_error = u"session bus: "_s + m_sessionBus->error();
        return false;
    }
    // Qt offers a tray only to a program on a real windowing system (xcb): the offscreen platform
    // never has one, so the program runs on an X server of the test's own.
    m_display = std::make_unique<VirtualDisplay>();
    if (m_display->name().isEmpty()) {
        m_error = u"display: "_s + m_display->error();
        return false;
    }
    return true;
}

QProcessEnvironment XcbSession::environmentFor(QProcessEnvironment environment) const
{
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, m_display->name());
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"XDG_CURRENT_DESKTOP"_s);
    // libxkbcommon copies X atom names with strndup from buffers without a terminating zero, as
    // strndup allows; AddressSanitizer's strict string checks would read on to a zero and report it.
    const QString sanitizer = environment.value(u"ASAN_OPTIONS"_s);
    environment.insert(u"ASAN_OPTIONS"_s,
                       sanitizer + (sanitizer.isEmpty() ? u""_s : u":"_s) + u"intercept_strndup=0"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtimeDir.path());
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_systemBus->address());
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_sessionBus->address());
    return environment;
}

bool XcbSession::ownsBusesOf(const QProcessEnvironment &environment) const
{
    return m_systemBus->isOwnAddress(environment.value(u"DBUS_SYSTEM_BUS_ADDRESS"_s)) &&
           m_sessionBus->isOwnAddress(environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s));
}
