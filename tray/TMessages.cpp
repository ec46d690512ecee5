/*
 * Runs the program's main tray window. It creates the tray icon, controls, timers and server link,
 * and FormCreate then loads the settings file into the fields and hides the panels shown later.
 * Each field edit writes its key to the settings file straight away, except while loadSettings
 * fills the fields, and write failures go through one WriteFailureNotice. Typing the stored access
 * code unlocks the settings panel and tells listeners such as the bus monitor. m_formVisible and
 * m_appMinimized decide between hiding into the tray and minimising to the taskbar when no tray
 * host exists. Showing the form starts the update check, whose result appears when tiUpdate ticks
 * or, if the check is still pending, when it ends.
 */
#include "tray/TMessages.h"

#include "desktop/BrowserLink.h"
#include "desktop/ClickableLabel.h"
#include "desktop/Dialogs.h"
#include "desktop/TrayHost.h"
#include "desktop/TrayIcon.h"
#include "desktop/UpDown.h"
#include "platform/core/AppPaths.h"
#include "platform/core/EventWait.h"
#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"
#include "platform/core/ProgramVersion.h"
#include "platform/core/Timer.h"
#include "platform/net/TcpClient.h"
#include "platform/net/ThreadComponent.h"
#include "platform/os/Shell.h"
#include "tray/MessagesSettings.h"
#include "tray/WriteFailureNotice.h"
#include "update/UpdateCheck.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// settingsPath places this file beside the program folder, and the bus monitor reads and writes
// the same file through this window.
const QString kSettingsFile = u"NXMessages.ini"_s;
const QString kCaption = u"Norvex ServerMessages  v"_s + programVersion();
const QString kApplication = u"NXSXEServerMessages"_s;
// Sent together with kApplication to the update check in FormShow.
constexpr int kLocalRelease = 2;
const QString kHelpPage = u"/SrvMsgManualNL/Introductie.html"_s;
const QString kCloseQuestion = u"Ben je zeker om het programma te stoppen?\r"
                               u"Alle verbindingen zullen verbroken worden!\r"
                               u"Neem contact op met Serverbeheerder als je niet zeker bent!"_s;

// The user's long time format, without the time zone that Qt's long format appends.
QString longTime(const QTime &time)
{
    // For example, a long format "HH:mm:ss t" loses its t and becomes "HH:mm:ss ", and trimming
    // leaves "HH:mm:ss". A double space left in the middle collapses to one.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(u't').replace(u"  "_s, u" "_s);
    return QLocale::system().toString(time, format.trimmed());
}

// No caption-bar buttons; where a tray holds the program, the window has no taskbar entry.
Qt::WindowFlags windowFlagsFor(bool trayHostAvailable)
{
    // CustomizeWindowHint with only the title hint gives a caption bar with no minimise, maximise
    // or close buttons. Qt::Tool keeps the window off the taskbar.
    const Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    return trayHostAvailable ? flags | Qt::Tool : flags;
}

} // namespace

TMessages::TMessages(MessagesServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services))
{
    setObjectName(u"Messages"_s);
    setWindowFlags(windowFlagsFor(m_services.trayHost.available()));
    setWindowIcon(QIcon());
    // The notice is built before the controls, so any later settings write has something to report
    // to.
    m_writeFailure = new WriteFailureNotice(
        [this](const QString &message) { m_services.dialogs.showError(this, message); }, this);

    // The tray icon first: it is what the desktop shows of the program from the start.
    createTray();
    // FormCreate comes last because it fills the controls and enables the timers that these calls
    // create.
    createControls();
    createTimers();
    createLink();
    connectHandlers();
    FormCreate();
}

TMessages::~TMessages()
{
    // A reader that waits for a byte ends only once the link is shut; the window shows nothing more.
    disconnect(TCPClient, nullptr, this, nullptr);
    TCPClient->Disconnect();
    freeReader();
}

void TMessages::attachForms(UpdateCheck *updateCheck, std::function<void()> showAbout)
{
    // Both are optional. Without an update check the indicator reads as a failed check, and
    // without showAbout the About menu item does nothing.
    m_updateCheck = updateCheck;
    if (m_updateCheck)
        m_updateCheck->setEndedHandler([this] { updateCheckEnded(); });
    m_showAbout = std::move(showAbout);
}

void TMessages::connectHandlers()
{
    connect(HideTimer, &Timer::timeout, this, &TMessages::HideTimerTimer);
    connect(tiUpdate, &Timer::timeout, this, &TMessages::tiUpdateTimer);
    connect(BalloonTimer, &Timer::timeout, this, &TMessages::BalloonTimerTimer);
    connect(TrayIcon1, &TrayIcon::mouseDown, this, &TMessages::TrayIcon1MouseDown);
    connect(TrayIcon1, &TrayIcon::hostAvailableChanged, this, &TMessages::trayHostChanged);
    connect(btnClose, &QPushButton::clicked, this, &TMessages::btnCloseClick);
    connect(Minimaliseren1, &QAction::triggered, this, &TMessages::Minimaliseren1Click);
    connect(About1, &QAction::triggered, this, &TMessages::About1Click);
    connect(Afsluiten1, &QAction::triggered, this, &TMessages::Afsluiten1Click);
    connect(Onlinedata1, &QAction::triggered, this, &TMessages::Onlinedata1Click);
    connect(Busmonitor1, &QAction::triggered, this, &TMessages::busMonitorRequested);
    connect(btnBusMonitor, &QPushButton::clicked, this, &TMessages::busMonitorRequested);
    connect(Bezoekonzewebsite1, &QAction::triggered, this, &TMessages::Bezoekonzewebsite1Click);
    connect(imgHelp, &ClickableLabel::clicked, this, &TMessages::imgHelpClick);
    connect(Button1, &QPushButton::clicked, this, &TMessages::Button1Click);
    connect(lblUpdate, &ClickableLabel::clicked, this, &TMessages::panUpdateClick);
    connect(imgUpdateNOK, &ClickableLabel::clicked, this, &TMessages::panUpdateClick);

    connect(edHost, &QLineEdit::textChanged, this, &TMessages::edHostChange);
    connect(edPort, &QLineEdit::textChanged, this, &TMessages::edPortChange);
    connect(edActGr, &QLineEdit::textChanged, this, &TMessages::edActGrChange);
    connect(edActAd, &QLineEdit::textChanged, this, &TMessages::edActAdChange);
    connect(cbbFunct, &QComboBox::editTextChanged, this, &TMessages::cbbFunctChange);
    connect(edCode, &QLineEdit::textChanged, this, &TMessages::edCodeChange);
    connect(lblChangeCodes, &ClickableLabel::clicked, this, &TMessages::lblChangeCodesClick);
    connect(btnNewCode, &QPushButton::clicked, this, &TMessages::btnNewCodeClick);
    connectLinkHandlers();
}

QString TMessages::settingsPath() const
{
    return AppPaths::beside(m_services.programDir, kSettingsFile);
}

// ---- Lifecycle -----------------------------------------------------------------------------

void TMessages::FormCreate()
{
    // Both update images stay hidden until showUpdateOutcome picks one.
    imgUpdateNOK->hide();
    imgUpdateOK->hide();
    panCall->setGeometry(0, 0, frameGeometry().width() - 10, frameGeometry().height());
    EventWait::servePending();
    // With AutoClose false, every close asks for confirmation first.
    AutoClose = false;
    loadSettings();
    ReconnectVar = ServerLinkWatchdog::kPreset;
    TimerReconnect->setEnabled(true);
    Online = false;
    imgConnected->hide();
    imgDisconnected->hide();
    gbNewCode->hide();
    // The height takes full effect only once the window is shown; see setOuterHeight.
    setOuterHeight(400);
    createReader();
    AddEventLine(u"Program Started"_s);
}

void TMessages::showAtStartup()
{
    setFormVisible(true);
}

void TMessages::FormShow()
{
    // Runs on each change to visible, so the update check and its one-shot indicator timer restart
    // whenever the window is brought back. m_firstShowCount counts those runs.
    ++m_firstShowCount;
    setWindowTitle(kCaption);
    edCode->setFocus();
    if (m_updateCheck)
        m_updateCheck->Check4Update(kApplication, kLocalRelease);
    tiUpdate->setEnabled(true);
}

void TMessages::HideTimerTimer()
{
    // One-shot: the timer switches itself off, then the call panel is hidden and the program
    // minimised.
    panCall->hide();
    HideTimer->setEnabled(false);
    minimizeApplication();
}

void TMessages::TrayIcon1MouseDown(Qt::MouseButton button)
{
    // Only the left button restores. It undoes each way the window can be out of sight, in order:
    // the program's own minimised state, the window's minimised state, then a hidden form.
    if (button != Qt::LeftButton)
        return;
    if (m_appMinimized)
        restoreApplication();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!m_formVisible)
        setFormVisible(true);
    raise();
    activateWindow();
}

void TMessages::btnCloseClick()
{
    // Closing the window only minimises the program and marks the form hidden. The new-code box is
    // hidden so it is not open on the next showing.
    minimizeApplication();
    gbNewCode->hide();
    setFormVisible(false);
}

void TMessages::Minimaliseren1Click()
{
    minimizeApplication();
}

void TMessages::About1Click()
{
    if (m_showAbout)
        m_showAbout();
}

void TMessages::Afsluiten1Click()
{
    // Quitting needs the access code typed in edCode. close() then goes through closeEvent, which
    // asks for confirmation unless AutoClose is set.
    if (edCode->text() == AccessCode)
        close();
    else
        m_services.dialogs.showMessage(this, u"Je hebt geen rechten om de serververbinding te verbreken."_s);
}

bool TMessages::FormCloseQuery()
{
    return AutoClose || m_services.dialogs.askYesNo(this, kCloseQuestion);
}

void TMessages::FormClose()
{
    // Runs only after the close is confirmed. closed is emitted once the connection and the reader
    // are freed.
    CloseConnection();
    freeReader();
    emit closed();
}

void TMessages::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMessages::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Without a tray the program waits minimised on the taskbar; bringing it back from there
    // is the restore that a click on the tray icon would be.
    if (event->type() == QEvent::WindowStateChange && m_appMinimized && !isMinimized() &&
        !m_services.trayHost.available())
        TrayIcon1MouseDown(Qt::LeftButton);
}

// ---- Window visibility ---------------------------------------------------------------------

void TMessages::setFormVisible(bool visible)
{
    // The early return makes FormShow run once per showing. Without a tray host, a form marked
    // hidden is not actually hidden: the window stays where minimizeApplication put it, on the
    // taskbar.
    if (visible == m_formVisible)
        return;
    m_formVisible = visible;
    if (visible) {
        // While the program is minimised, the form is marked visible but not shown;
        // restoreApplication shows it later.
        if (!m_appMinimized)
            showNormal();
        FormShow();
    } else if (m_services.trayHost.available()) {
        hide();
    }
}

void TMessages::trayHostChanged(bool available)
{
    Logger::Send(available ? u"Notification area found: the program waits in the tray"_s
                           : u"Notification area gone: the window waits minimised on the taskbar"_s);
    // Changing the flags hides the window; it comes back where it belongs now.
    setWindowFlags(windowFlagsFor(available));
    // A minimised program stays hidden when a tray exists, or goes back to minimised on the
    // taskbar without one. Otherwise, a visible form is shown again.
    if (m_appMinimized) {
        if (!available)
            showMinimized();
    } else if (m_formVisible) {
        show();
    }
}

void TMessages::minimizeApplication()
{
    // The flag is set before either path, so a tray click, or restoring from the taskbar in
    // changeEvent, knows a restore is needed. The missing-tray message is logged only the first
    // time.
    m_appMinimized = true;
    if (m_services.trayHost.available()) {
        hide();
        return;
    }
    if (!m_noTrayLogged) {
        Logger::Send(u"No notification area on this desktop: the window is minimised to the taskbar"_s);
        m_noTrayLogged = true;
    }
    showMinimized();
}

void TMessages::restoreApplication()
{
    m_appMinimized = false;
    if (m_formVisible)
        showNormal();
}

void TMessages::setOuterHeight(int height)
{
    // The frame is known only once the window was shown; until then the height waits for it.
    m_outerHeight = height;
    // Example: if the frame is 30 pixels taller than the client area, an outer height of 400 gives
    // a client height of 370.
    const int frameExtra = frameGeometry().height() - geometry().height();
    resize(width(), height - frameExtra);
}

void TMessages::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reapplies the wanted outer height once the real frame is known. When the height already
    // matches, nothing is resized.
    if (frameGeometry().height() != m_outerHeight)
        setOuterHeight(m_outerHeight);
}

// ---- Settings and access code --------------------------------------------------------------

void TMessages::loadSettings()
{
    // While LoadIni is set, the field handlers skip writing, so filling the fields does not write
    // every loaded value back to the file. The scope guard clears the flag even if a step throws.
    LoadIni = true;
    const auto done = qScopeGuard([this] { LoadIni = false; });
    // A file that is there but cannot be read is no missing file: the user hears of it once, and
    // the program runs on the defaults, as it would without one.
    const MessagesSettings::Loaded loaded = MessagesSettings(settingsPath()).load();
    if (loaded.unreadable) {
        Logger::Send(u"Cannot read the settings file %1: %2. The program runs on its defaults."_s.arg(
            settingsPath(), *loaded.unreadable));
        TrayIcon1->showNotice(
            u"De instellingen in %1 kunnen niet gelezen worden (%2). "
            u"Het programma werkt met de standaardinstellingen."_s.arg(settingsPath(), *loaded.unreadable));
    }
    const MessagesSettings::Values &values = loaded.values;
    edHost->setText(values.host);
    edPort->setText(values.port);
    udSDActGr->setPosition(values.group);
    udSDActAd->setPosition(values.address);
    cbbFunct->setEditText(values.function);
    AccessCode = values.access;
}

void TMessages::saveSetting(MessagesSettings::Key key, const QString &text)
{
    // Skips writes while the fields are being loaded.
    if (LoadIni)
        return;
    writeSetting(key.section.toString(), key.name.toString(), text);
}

void TMessages::writeSetting(const QString &section, const QString &key, const QString &text, bool sayAtOnce)
{
    // A success clears any pending failure notice. A failure is logged and handed to the notice.
    // With sayAtOnce, pauseEnded is called straight away instead of waiting for typing to pause.
    try {
        MessagesSettings(settingsPath()).write(section, key, text);
        m_writeFailure->succeeded();
    } catch (const IniWriteError &error) {
        Logger::Send(error.message());
        m_writeFailure->failed(error.message());
        // A click is no typing: its failure is said at once.
        if (sayAtOnce)
            m_writeFailure->pauseEnded();
    }
}

bool TMessages::settingsUnlocked() const
{
    // The lock is panTop's enabled state, which edCodeChange sets when the code matches.
    return panTop->isEnabled();
}

void TMessages::edHostChange()
{
    saveSetting(MessagesSettings::kHost, edHost->text());
}

void TMessages::edPortChange()
{
    saveSetting(MessagesSettings::kPort, edPort->text());
}

void TMessages::edActGrChange()
{
    saveSetting(MessagesSettings::kGroup, edActGr->text());
}

void TMessages::edActAdChange()
{
    saveSetting(MessagesSettings::kAddress, edActAd->text());
}

void TMessages::cbbFunctChange()
{
    // During loading, neither the key nor ActionFunction changes. The comparison is exact: "Set"
    // gives 0x30, while "set" or any other text gives 0x10.
    if (LoadIni)
        return;
    saveSetting(MessagesSettings::kFunction, cbbFunct->currentText());
    ActionFunction = cbbFunct->currentText() == u"Set"_s ? 0x30 : 0x10;
}

void TMessages::edCodeChange()
{
    // Unlocks only on an exact match with the stored code; a later mismatch does not lock again
    // here. settingsUnlockedChanged lets the bus monitor enable its project list.
    if (edCode->text() != AccessCode)
        return;
    panTop->setEnabled(true);
    gbSDAction->setEnabled(true);
    lblChangeCodes->setText(u"Code: OK"_s);
    lblChangeCodes->adjustSize();
    lblChangeCodes->setEnabled(true);
    edNewCode->setEnabled(true);
    btnNewCode->setEnabled(true);
    gbNewCode->hide();
    emit settingsUnlockedChanged();
}

void TMessages::lblChangeCodesClick()
{
    gbNewCode->show();
}

void TMessages::btnNewCodeClick()
{
    // An empty code is ignored. The scope guard hides the box whether or not the write succeeds,
    // and because this is a click, a failure is shown at once.
    if (LoadIni || edNewCode->text().isEmpty())
        return;
    const auto done = qScopeGuard([this] { gbNewCode->hide(); });
    writeSetting(MessagesSettings::kAccess.section.toString(), MessagesSettings::kAccess.name.toString(),
                 edNewCode->text(), true);
}

// ---- Event list, update indicator and links ------------------------------------------------

void TMessages::AddEventLine(const QString &text)
{
    // The time goes after the text, in the user's long time format without the zone.
    lbEvents->addItem(text + u' ' + longTime(QTime::currentTime()));
}

void TMessages::Button1Click()
{
    lbEvents->clear();
}

void TMessages::Onlinedata1Click()
{
    // Shows the online panel and grows the window to an outer height of 500 pixels.
    Online = true;
    panOnline->show();
    setOuterHeight(500);
    // Tray hosts that keep the left click to themselves leave this menu as the only way back to
    // the window.
    if (!m_formVisible || m_appMinimized || isMinimized())
        TrayIcon1MouseDown(Qt::LeftButton);
}

void TMessages::tiUpdateTimer()
{
    // One-shot: the indicator is judged once per showing.
    tiUpdate->setEnabled(false);
    showUpdateOutcome();
}

// A check that has not ended by the tick shows its answer when it comes; a failed check says so
// instead of passing for "no newer release".
void TMessages::showUpdateOutcome()
{
    // Cleared first, so only a pending outcome leaves it set. Without an update check the outcome
    // counts as failed. A ready update shows the not-OK image, and no update shows the OK image.
    m_updateAnswerAwaited = false;
    const UpdateCheck::Outcome outcome =
        m_updateCheck ? m_updateCheck->outcome() : UpdateCheck::Outcome::Failed;
    switch (outcome) {
    case UpdateCheck::Outcome::Pending:
        m_updateAnswerAwaited = true;
        break;
    case UpdateCheck::Outcome::Failed:
        imgUpdateOK->hide();
        imgUpdateNOK->hide();
        lblUpdate->setText(u"Update onbekend"_s);
        break;
    case UpdateCheck::Outcome::Done:
        if (m_updateCheck->updateReady()) {
            imgUpdateNOK->show();
            lblUpdate->setText(u"Update Niet OK"_s);
        } else {
            imgUpdateOK->show();
            lblUpdate->setText(u"Update OK"_s);
        }
        break;
    }
}

void TMessages::panUpdateClick()
{
    // Starts the download only when the check found an update ready.
    if (m_updateCheck && m_updateCheck->updateReady())
        m_updateCheck->StartTheDownload();
}

void TMessages::updateCheckEnded()
{
    // An end that comes before the tick is ignored here, because the tick reads the outcome
    // itself.
    if (m_updateAnswerAwaited)
        showUpdateOutcome();
}

// Two seconds after a connection change; the watchdog decides whether a balloon is due.
void TMessages::BalloonTimerTimer()
{
    // Logs the current state, then the client's connected state, then the current and previous
    // states together, whether or not a balloon is shown.
    const auto text = [](bool state) { return state ? u"True"_s : u"False"_s; };
    BalloonTimer->setEnabled(false);
    Logger::Send(text(ConnectionStatus));
    Logger::Send(text(TCPClient->Connected()));
    if (m_watchdog.balloonDue()) {
        TrayIcon1->setBalloonTimeout(10);
        TrayIcon1->showBalloonHint();
    }
    Logger::Send(text(ConnectionStatus) + u':' + text(OldConnectionStatus));
}

void TMessages::Bezoekonzewebsite1Click()
{
    // Opens the maker site's home page, while imgHelpClick opens the page that site.page builds
    // from kHelpPage.
    BrowserLink::open(m_services.shell, m_services.dialogs, this, m_services.site.home());
}

void TMessages::imgHelpClick()
{
    BrowserLink::open(m_services.shell, m_services.dialogs, this, m_services.site.page(kHelpPage));
}
