#pragma once

#include "update/MakerSite.h"

#include <QDialog>

class ClickableLabel;
class Dialogs;
class Picture;
class QFrame;
class QLabel;
class QPushButton;
class Shell;

// The about box: program name, version, release date and a link to the maker's web site.
class TAbout : public QDialog
{
    Q_OBJECT
public:
    TAbout(MakerSite site, Shell &shell, Dialogs &dialogs, QWidget *parent = nullptr);

    QFrame *Panel1;
    Picture *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Release;
    ClickableLabel *Comments;
    QPushButton *OKButton;

public slots:
    void CommentsClick();
    void OKButtonClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();

    MakerSite m_site;
    Shell &m_shell;
    Dialogs &m_dialogs;
};
