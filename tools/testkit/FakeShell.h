#pragma once

#include "platform/os/Shell.h"

#include <QList>

// Records the addresses the program asks the desktop to open; can be told to fail.
class FakeShell : public Shell
{
public:
    void openUrl(const QUrl &url) override
    {
        opened.append(url);
        if (fail)
            throw ShellError(QStringLiteral("no browser"));
    }

    QList<QUrl> opened;
    bool fail = false;
};
