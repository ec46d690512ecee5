#pragma once

#include "tests/support/FakePower.h"
#include "tools/testkit/FakeDialogs.h"
#include "tools/testkit/FakeShell.h"
#include "tools/testkit/FakeTrayHost.h"
#include "tools/testkit/TempProgramDir.h"

#include "platform/core/Timer.h"
#include "tray/TMessages.h"

#include <memory>

// A main window in a temporary program folder, with dialogs and browser answered by fakes.
struct MessagesFixture
{
    explicit MessagesFixture(bool trayHost = true, const QByteArray &settings = QByteArray())
    {
        if (!settings.isNull())
            dir.write(QStringLiteral("NXMessages.ini"), settings);
        tray.setAvailable(trayHost);
        window = std::make_unique<TMessages>(MessagesServices{
            dir.path(), dialogs, shell, tray, MakerSite(QStringLiteral("http://127.0.0.1:1")), power});
        // The watchdog ticks only when a test calls it, so no window under test reaches for a server.
        QObject::disconnect(window->TimerReconnect, &Timer::timeout, window.get(), nullptr);
    }

    TempProgramDir dir;
    FakeDialogs dialogs;
    FakeShell shell;
    FakePower power;
    FakeTrayHost tray;
    std::unique_ptr<TMessages> window;
};
