#pragma once

#include "tools/testkit/FakeDesktop.h"
#include "tools/testkit/PrivateBus.h"
#include "tools/testkit/VirtualDisplay.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// A desktop of a benchmark's own for the real program: an X server, a private session bus with a
// fake notification area, and a system bus address that leads nowhere, so that nothing can be
// powered off.
class TrayDesktop
{
public:
    TrayDesktop();

    // Whether everything started; error() says what did not.
    bool ready() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const FakeDesktop &desktop() const { return *m_desktop; }
    QString displayName() const { return m_display->name(); }

    // The program's environment on this desktop (xcb), from the run's.
    QProcessEnvironment environmentFor(QProcessEnvironment environment) const;
    // The program's environment without any desktop: the offscreen platform, no session bus.
    static QProcessEnvironment withoutDesktop(QProcessEnvironment environment);

private:
    std::unique_ptr<PrivateBus> m_sessionBus;
    std::unique_ptr<FakeDesktop> m_desktop;
    std::unique_ptr<VirtualDisplay> m_display;
    QString m_error;
};
