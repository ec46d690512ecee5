#pragma once

#include "platform/os/Shell.h"

// Opens addresses with the desktop's default handler.
class DesktopShell : public Shell
{
public:
    void openUrl(const QUrl &url) override;
};
