#pragma once

#include <QString>

class QWidget;

// Every modal message of the program goes through this seam, so tests answer them without
// a real dialog ever blocking.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A plain message box with an OK button.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // A question without a standard icon and the buttons Yes and No; true for Yes.
    // A carriage return in text breaks the line.
    virtual bool askYesNo(QWidget *parent, const QString &text) = 0;
    // The platform's error dialog, for failures the user must know about.
    virtual void showError(QWidget *parent, const QString &text) = 0;
};
