#pragma once

#include "desktop/Picture.h"
#include "serverlink/ServerLinkWatchdog.h"
#include "serverlink/Telegram.h"
#include "serverlink/TelegramAssembler.h"
#include "tray/MessagesSettings.h"
#include "update/MakerSite.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClickableLabel;
class Dialogs;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class Power;
class QPushButton;
class Shell;
class TcpClient;
class ThreadComponent;
class Timer;
class TrayHost;
class TrayIcon;
class UpDown;
class UpdateCheck;
class WriteFailureNotice;

// What the main window is given to reach the desktop and its files.
struct MessagesServices
{
    QString programDir; // where NXMessages.ini lives
    Dialogs &dialogs;
    Shell &shell;
    TrayHost &trayHost; // whether the desktop has a notification area, now and later
    MakerSite site;
    Power &power; // the forced power-off that the chosen telegram asks for
};

// The main window. It lives in the notification area, keeps the link to the server and the
// program's settings, and is the only window the user works with.
class TMessages : public QWidget
{
    Q_OBJECT
public:
    explicit TMessages(MessagesServices services, QWidget *parent = nullptr);
    ~TMessages() override;

    // The forms created after the main window, which it calls once the message loop runs; showAbout
    // shows the About box, which is built when first asked for.
    void attachForms(UpdateCheck *updateCheck, std::function<void()> showAbout);

    // What starting the message loop does with the main window: show it.
    void showAtStartup();

    // The window's own visibility, apart from being minimised into the tray.
    bool isFormVisible() const { return m_formVisible; }
    // The program is minimised (into the tray, or to the taskbar where there is no tray).
    bool isApplicationMinimized() const { return m_appMinimized; }
    // What says that a settings write failed, once the user pauses.
    WriteFailureNotice &writeFailureNotice() const { return *m_writeFailure; }
    // How often the first-show steps ran.
    int firstShowCount() const { return m_firstShowCount; }
    TrayIcon &trayIcon() const { return *TrayIcon1; }
    QString settingsPath() const;
    // The access code was typed: the settings may be changed.
    bool settingsUnlocked() const;
    // Writes one key of NXMessages.ini at once, as every setting is written; a file that cannot be
    // written is reported in a dialog, once the user pauses typing, or at once for a click.
    void writeSetting(const QString &section, const QString &key, const QString &text,
                      bool sayAtOnce = false);

    // Controls, named as the users' manual and the tests know them.
    QFrame *panTop;
    QGroupBox *gbServerConnection;
    QLabel *lblHost;
    QLineEdit *edHost;
    QLabel *lblPort;
    QLineEdit *edPort;
    Picture *imgDisconnected;
    Picture *imgConnected;
    QPushButton *btnConnect;
    QCheckBox *cbAutoConnection;
    QLabel *lblReconnect;
    QGroupBox *gbSDAction;
    QLabel *Label7;
    QLabel *Label3;
    QLineEdit *edActGr;
    UpDown *udSDActGr;
    QLabel *Label4;
    QLineEdit *edActAd;
    UpDown *udSDActAd;
    QLabel *Label5;
    QComboBox *cbbFunct;
    Picture *imgLogo;
    QFrame *panBottom;
    QGroupBox *gbCode;
    QLineEdit *edCode;
    ClickableLabel *lblChangeCodes;
    QGroupBox *gbNewCode;
    QLineEdit *edNewCode;
    QPushButton *btnNewCode;
    QPushButton *btnClose;
    QFrame *panUpdate;
    ClickableLabel *lblUpdate;
    Picture *imgUpdateOK;
    Picture *imgUpdateNOK;
    QFrame *panOnline;
    QFrame *Panel2;
    Picture *imgHelp;
    QPushButton *Button1;
    QPushButton *btnBusMonitor;
    QListWidget *lbEvents;
    QFrame *panCall;
    Picture *Image4;
    QLabel *Label1;

    TrayIcon *TrayIcon1;
    QMenu *PopupMenu1;
    QAction *Onlinedata1;
    QAction *Busmonitor1;
    QAction *Minimaliseren1;
    QAction *Bezoekonzewebsite1;
    QAction *About1;
    QAction *Afsluiten1;

    Timer *TCPTimer;
    Timer *TimerReconnect;
    Timer *HideTimer;
    Timer *BalloonTimer;
    Timer *tiUpdate;

    TcpClient *TCPClient;
    std::unique_ptr<ThreadComponent>
        TcpThread; // the telegram reader; exists from creation until the window closes

    // Run-time state. Lsb and Msb are the bytes of the telegram being handled, written on the
    // main thread only: the reader hands each batch over by value (handleTelegrams).
    std::uint8_t Lsb = 0;
    std::uint8_t Msb = 0;
    int ActionFunction = 0;
    bool LoadIni = false;
    QString AccessCode;
    bool Online = false;
    bool AutoClose = false;
    // The link's policy; its counter and states stay reachable under their usual names.
    ServerLinkWatchdog m_watchdog;
    bool &ConnectionStatus = m_watchdog.ConnectionStatus;
    bool &OldConnectionStatus = m_watchdog.OldConnectionStatus;
    int &ReconnectVar = m_watchdog.ReconnectVar;
    // The reader's clock for the wait of a lone byte; set before a link opens (tests choose the time).
    std::function<TelegramAssembler::Clock::time_point()> readerClock = [] {
        return TelegramAssembler::Clock::now();
    };

public slots:
    void HideTimerTimer();
    void TrayIcon1MouseDown(Qt::MouseButton button);
    void btnCloseClick();
    void Minimaliseren1Click();
    void About1Click();
    void Afsluiten1Click();

    void edHostChange();
    void edPortChange();
    void edActGrChange();
    void edActAdChange();
    void cbbFunctChange();
    void edCodeChange();
    void lblChangeCodesClick();
    void btnNewCodeClick();

    void AddEventLine(const QString &text);
    void Button1Click();
    void Onlinedata1Click();
    void tiUpdateTimer();
    // A click on the update indicator's text or thumb: a newer release that is waiting is downloaded.
    void panUpdateClick();
    void BalloonTimerTimer();
    void Bezoekonzewebsite1Click();
    void imgHelpClick();

    void btnConnectClick();
    void TCPClientConnected();
    void TCPClientDisconnected();
    void TCPTimerTimer();
    void TimerReconnectTimer();

    // A notification area appeared or went away: the window waits in the tray, or minimised on
    // the taskbar while there is none.
    void trayHostChanged(bool available);
    // The machine woke up: the old link is surely gone, so it is closed and opened anew at once
    // instead of waiting for the link check and the watchdog.
    void resumedFromSleep();
    // The system reports that the network became available (at login, after a cable or a Wi-Fi
    // came up): a link that is down is tried at once instead of at the watchdog's next attempt.
    void networkBecameAvailable();

signals:
    // The window closed; the program ends.
    void closed();
    // A copy of each telegram once its handling has ended, for whoever watches the bus.
    void telegramHandled(const Telegram &telegram);
    // "Busmonitor" was chosen in the tray menu or the online panel.
    void busMonitorRequested();
    // The access code was typed.
    void settingsUnlockedChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void createTray();
    void createTimers();
    void connectHandlers();

    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();

    void loadSettings();
    void saveSetting(MessagesSettings::Key key, const QString &text);

    void showUpdateOutcome();
    void updateCheckEnded();

    void setFormVisible(bool visible);
    void minimizeApplication();
    void restoreApplication();
    void setOuterHeight(int height);

    void createLink();
    void connectLinkHandlers();
    void createReader();
    void freeReader();
    void OpenConnection();
    void CloseConnection();
    void TCPThreadRun(ThreadComponent &reader);
    void HandleTelegram();
    // On the main thread: each telegram in arrival order, through HandleTelegram.
    void handleTelegrams(const std::vector<Telegram> &telegrams);
    // Once per link, from the reader: the log line of a server that sends faster than the program handles.
    void sayIfBehind(ThreadComponent &reader);
    void closeAfterReaderError(const QString &reason);

    MessagesServices m_services;
    WriteFailureNotice *m_writeFailure = nullptr;
    UpdateCheck *m_updateCheck = nullptr;
    std::function<void()> m_showAbout;
    bool m_formVisible = false;
    bool m_appMinimized = false;
    bool m_noTrayLogged = false;
    // The reader thread's own state, set anew for each link before the reader starts.
    struct ReaderState
    {
        TelegramAssembler assembler;
        qint64 handled = 0;
        bool saidBehind = false;
    };
    ReaderState m_reader;
    bool m_updateAnswerAwaited = false; // the tick came before the check ended
    int m_firstShowCount = 0;
    int m_outerHeight = 0;
};
