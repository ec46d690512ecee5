#pragma once

#include <QString>
#include <QUrl>

class Dialogs;
class QWidget;
class Shell;

// Opens an address of the maker's site in the user's browser. When the desktop cannot start a
// browser, a message says so and names the address, and the log keeps the desktop's reason: the
// network may well be fine, so the message does not blame it.
class BrowserLink
{
public:
    static void open(Shell &shell, Dialogs &dialogs, QWidget *parent, const QUrl &url);
    // The message the user reads.
    static QString failureText(const QUrl &url);
};
