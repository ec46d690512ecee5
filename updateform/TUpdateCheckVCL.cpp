/*
 * Builds the update form's controls and drives a ReleaseCheck. Check4Update records the
 * application and the local release, marks the outcome Pending and starts the check. The check
 * reports through completed or failed. UpdateCheckDone compares the releases and sets UpdateReady
 * and the texts, while UpdateCheckFailed changes only the outcome. Both then emit checkEnded and
 * call the ended handler. StartTheDownload opens the Windows download on the maker's site in the
 * browser.
 */
#include "updateform/TUpdateCheckVCL.h"

#include "desktop/Dialogs.h"
#include "desktop/Picture.h"
#include "desktop/UiFont.h"
#include "platform/core/Logger.h"
#include "platform/os/Shell.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// site is copied into m_site rather than moved, because m_check also takes it; programDir goes
// only to the check.
TUpdateCheckVCL::TUpdateCheckVCL(MakerSite site, QString programDir, Dialogs &dialogs, Shell &shell,
                                 QWidget *parent)
    : QWidget(parent), m_site(site), m_dialogs(dialogs), m_shell(shell), m_check(site, std::move(programDir))
{
    setObjectName(u"UpdateCheckVCL"_s);
    createControls();
    connect(&m_check, &ReleaseCheck::completed, this, &TUpdateCheckVCL::UpdateCheckDone);
    connect(&m_check, &ReleaseCheck::failed, this, &TUpdateCheckVCL::UpdateCheckFailed);
    UpdateReady = false;
}

void TUpdateCheckVCL::createControls()
{
    setWindowTitle(u"group"_s);
    resize(309, 314);
    setFont(UiFont::tahoma(11));
    // The panTop selector matches the object name the top frame receives below.
    setStyleSheet(u"TUpdateCheckVCL, QFrame#panTop { background: white; }"_s);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    panTop = new QFrame(this);
    panTop->setObjectName(u"panTop"_s);
    panTop->setFixedHeight(65);
    auto *top = new QHBoxLayout(panTop);
    top->setContentsMargins(0, 0, 0, 0);
    imgLogo = new Picture(u"logo"_s, {119, 46}, panTop);
    imgLogo->setObjectName(u"imgLogo"_s);
    imgLogo->setFixedWidth(120);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setAccessibleName(u"Logo van Norvex"_s);
    top->addWidget(imgLogo);
    lblTitle = new QLabel(u"Update Checker"_s, panTop);
    lblTitle->setObjectName(u"lblTitle"_s);
    QFont title = UiFont::tahoma(16);
    title.setBold(true);
    lblTitle->setFont(title);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setWordWrap(true);
    top->addWidget(lblTitle, 1);
    root->addWidget(panTop);

    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(50, 25, 50, 25);
    gbData = new QGroupBox(u"Gegevens"_s, this);
    gbData->setObjectName(u"gbData"_s);
    auto *data = new QVBoxLayout(gbData);
    // Each field is a caption label followed by a 55-pixel edit that starts at "0". The label is
    // the edit's buddy, so its mnemonic moves focus to the edit, and the caption doubles as the
    // edit's accessible name.
    const auto field = [this, data](const char *labelName, const QString &caption, const char *editName) {
        auto *label = new QLabel(caption, gbData);
        label->setObjectName(QString::fromLatin1(labelName));
        auto *edit = new QLineEdit(u"0"_s, gbData);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setFixedWidth(55);
        edit->setAccessibleName(caption);
        label->setBuddy(edit);
        data->addWidget(label);
        data->addWidget(edit);
        return std::pair{label, edit};
    };
    // std::tie unpacks the returned pair into the member pointers.
    std::tie(lblLocalRel, edLocalRel) = field("lblLocalRel", u"Software"_s, "edLocalRel");
    std::tie(lblRemoteRel, edRemoteRel) = field("lblRemoteRel", u"Beschikbaar"_s, "edRemoteRel");
    middle->addWidget(gbData);
    root->addLayout(middle, 1);

    memNotification = new QPlainTextEdit(this);
    memNotification->setObjectName(u"memNotification"_s);
    memNotification->setFixedHeight(106);
    memNotification->setAccessibleName(u"Uitkomst van de controle"_s);
    root->addWidget(memNotification);
}

void TUpdateCheckVCL::Check4Update(const QString &CurrentAppName, int CurrentAppRel)
{
    Logger::Send(u"UpdateCheck4Update"_s);
    CurrentApp = CurrentAppName;
    LocalRel = CurrentAppRel;
    // Set before start(), because start() can emit failed at once when Update.txt cannot be
    // written. Setting Pending afterwards would overwrite that Failed.
    m_outcome = Outcome::Pending;
    m_check.start(CurrentApp);
}

void TUpdateCheckVCL::UpdateCheckDone(const ReleaseInfo &info)
{
    RemoteRel = info.remoteRelease;
    DownLoadFileWindows = info.downloadWindows;
    DownLoadFileMac = info.downloadMac;
    // The edits show the release numbers only after an answered check; a failure leaves them
    // unchanged.
    edLocalRel->setText(QString::number(LocalRel));
    edRemoteRel->setText(QString::number(RemoteRel));

    const QString domain = m_site.home().host();
    Logger::Send(u"LocalRel :%1 RemoteRel: %2"_s.arg(LocalRel).arg(RemoteRel));
    Logger::Send(u"DLFW found on %1: %2"_s.arg(domain, DownLoadFileWindows));
    Logger::Send(u"DLFM found on %1: %2"_s.arg(domain, DownLoadFileMac));

    // LocalRel 41 with RemoteRel 42 makes an update ready; 42 with 42, or a missing section read
    // as 0, gives the latest-version text.
    if (LocalRel < RemoteRel) {
        UpdateReady = true;
        memNotification->setPlainText(u"Er is een update beschikbaar\n"
                                      u"Het downloaden start automatisch als je de software afsluit.\n"
                                      u"Het starten van de installatie moet je manueel doen!"_s);
    } else {
        UpdateReady = false;
        memNotification->setPlainText(u"Je gebruikt de recentste versie"_s);
    }
    // The outcome is set before the signal and the handler, so both already read Done.
    m_outcome = Outcome::Done;
    emit checkEnded();
    notifyEnded();
}

// The failure is no answer: UpdateReady and the texts keep what the last answered check said.
void TUpdateCheckVCL::UpdateCheckFailed()
{
    // UpdateReady, the release numbers and the download names keep what the last answered check
    // set.
    m_outcome = Outcome::Failed;
    emit checkEnded();
    notifyEnded();
}

void TUpdateCheckVCL::StartTheDownload()
{
    // Nothing happens unless the last answered check found a newer release.
    if (!UpdateReady)
        return;
    // The user sees the notice before the browser is asked to open the address.
    m_dialogs.showMessage(this,
                          u"Het downloaden van een nieuwe versie zal nu starten.\r"
                          u"Binnen enkele ogenblikken zal het bestand in je standaard downloadmap terug te "
                          u"vinden zijn."_s);
    Logger::Send(u"DLFW start downloading: "_s + DownLoadFileWindows);
    // A download name "Setup.exe" becomes the site address followed by "/Software/Setup.exe";
    // DownLoadFileMac is not used here.
    const QUrl address = m_site.page(u"/Software/"_s + DownLoadFileWindows);
    try {
        m_shell.openUrl(address);
    } catch (const ShellError &error) {
        // A browser that cannot be opened is only logged; the user has already seen the notice.
        Logger::Send(u"Could not open %1: %2"_s.arg(address.toString(), error.message()));
    }
}
