#pragma once

#include "tests/support/FakeLogind.h"
#include "tools/testkit/PrivateBus.h"
#include "tools/testkit/VirtualDisplay.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

// A desktop session of the test's own for the real program on a real windowing system: an X server,
// a private session bus (where a fake notification area may register), a private system bus with a
// fake logind, and a runtime folder. Nothing in it reaches the machine's own desktop or logind.
class XcbSession
{
public:
    // Starts the buses, the fake logind and the display; false with the reason in error().
    bool start();
    QString error() const { return m_error; }

    QString sessionBusAddress() const { return m_sessionBus->address(); }
    // The X display, ":<number>".
    QString displayName() const { return m_display->name(); }
    FakeLogind &logind() { return *m_logind; }

    // The program's environment in this session, from the base that the run gives.
    QProcessEnvironment environmentFor(QProcessEnvironment environment) const;
    // Whether both buses of the environment are this session's own.
    bool ownsBusesOf(const QProcessEnvironment &environment) const;

private:
    std::unique_ptr<PrivateBus> m_systemBus;
    std::unique_ptr<FakeLogind> m_logind;
    std::unique_ptr<PrivateBus> m_sessionBus;
    std::unique_ptr<VirtualDisplay> m_display;
    QTemporaryDir m_runtimeDir;
    QString m_error;
};
