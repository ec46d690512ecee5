#pragma once

#include "desktop/Dialogs.h"

// The real dialogs, as message boxes.
class MessageBoxDialogs : public Dialogs
{
public:
    void showMessage(QWidget *parent, const QString &text) override;
    bool askYesNo(QWidget *parent, const QString &text) override;
    void showError(QWidget *parent, const QString &text) override;
};
