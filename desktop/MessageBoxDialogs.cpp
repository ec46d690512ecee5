/*
 * Shows each message as a modal QMessageBox captioned with the application name, after turning the
 * texts' carriage returns into line feeds; exec blocks until the user answers.
 */
#include "desktop/MessageBoxDialogs.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// Message texts break lines with a carriage return, which a label does not honour.
QString displayText(QString text)
{
    // CR-LF is replaced first so that it yields one line break, not two: "a\r\nb" becomes "a\nb".
    return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
}

} // namespace

void MessageBoxDialogs::showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), displayText(text), QMessageBox::Ok,
                    parent);
    box.exec();
}

bool MessageBoxDialogs::askYesNo(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), displayText(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Any answer other than Yes yields false.
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxDialogs::showError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), displayText(text),
                    QMessageBox::Ok, parent);
    box.exec();
}
