#pragma once

#include "update/MakerSite.h"
#include "update/ReleaseCheck.h"
#include "update/UpdateCheck.h"

#include <QWidget>

class Dialogs;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class Shell;

// The update form: asks the maker's web server whether a newer release of the program exists
// and, on request, hands its download to the browser. The tray program never shows the form;
// its controls carry the outcome of the last check.
class TUpdateCheckVCL : public QWidget, public UpdateCheck
{
    Q_OBJECT
public:
    TUpdateCheckVCL(MakerSite site, QString programDir, Dialogs &dialogs, Shell &shell,
                    QWidget *parent = nullptr);

    void Check4Update(const QString &CurrentAppName, int CurrentAppRel) override;
    bool updateReady() const override { return UpdateReady; }
    Outcome outcome() const override { return m_outcome; }
    void StartTheDownload() override;

    // Written when a check completes, read by the main window: both on the main thread, where
    // the release check reports.
    bool UpdateReady = false;
    QString DownLoadFileWindows;
    QString DownLoadFileMac;

    int remoteRelease() const { return RemoteRel; }
    int localRelease() const { return LocalRel; }
    // Whether a check is under way.
    bool isChecking() const { return m_check.isRunning(); }

    QFrame *panTop;
    QLabel *imgLogo;
    QLabel *lblTitle;
    QGroupBox *gbData;
    QLabel *lblLocalRel;
    QLineEdit *edLocalRel;
    QLabel *lblRemoteRel;
    QLineEdit *edRemoteRel;
    QPlainTextEdit *memNotification;

signals:
    // A check ended, with or without a result.
    void checkEnded();

private:
    void createControls();
    void UpdateCheckDone(const ReleaseInfo &info);
    void UpdateCheckFailed();

    MakerSite m_site;
    Dialogs &m_dialogs;
    Shell &m_shell;
    ReleaseCheck m_check;
    int LocalRel = 0;
    int RemoteRel = 0;
    QString CurrentApp;
    Outcome m_outcome = Outcome::Pending;
};
