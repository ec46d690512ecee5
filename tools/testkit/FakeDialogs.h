#pragma once

#include "desktop/Dialogs.h"

#include <QList>
#include <QStringList>

// Answers the program's dialogs without showing any, and remembers what was asked.
class FakeDialogs : public Dialogs
{
public:
    void showMessage(QWidget *, const QString &text) override { messages.append(text); }
    bool askYesNo(QWidget *, const QString &text) override
    {
        questions.append(text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void showError(QWidget *, const QString &text) override { errors.append(text); }

    QStringList messages;
    QStringList questions;
    QStringList errors;
    QList<bool> answers; // the next answers to askYesNo; No when empty
};
