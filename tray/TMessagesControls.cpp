// The main window's controls, menu and timers: names, captions, places and start states.
#include "tray/TMessages.h"

#include "desktop/ClickableLabel.h"
#include "desktop/Picture.h"
#include "desktop/Pictures.h"
#include "desktop/TrayIcon.h"
#include "desktop/UiFont.h"
#include "desktop/UpDown.h"
#include "platform/core/Timer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds W from the forwarded arguments with the parent added last, the order Qt widget
// constructors such as QLabel(text, parent) take, and sets the object name by which every control
// of the window is found.
template <typename W, typename... Args> W *make(const QString &name, QWidget *parent, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// A frame with a raised panel border, or no border at all when bevel is false, as panTop and
// panUpdate ask for.
QFrame *panel(const QString &name, QWidget *parent, bool bevel = true)
{
    auto *p = make<QFrame>(name, parent);
    p->setFrameStyle(bevel ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
    return p;
}

// The position is in the parent's own coordinates, since the group boxes have no layout;
// adjustSize then fits the label to its caption, so a longer caption is not cut off.
QLabel *label(const QString &name, const QString &caption, QWidget *parent, int left, int top)
{
    auto *l = make<QLabel>(name, parent, caption);
    l->move(left, top);
    l->adjustSize();
    return l;
}

// The geometry is absolute inside the group box. The caption must exist, since it is used without
// a check.
QLineEdit *edit(const QString &name, const QString &text, QWidget *parent, QRect geometry, QLabel *caption)
{
    auto *e = make<QLineEdit>(name, parent, text);
    e->setGeometry(geometry);
    // The label that names the edit also names it for a screen reader.
    caption->setBuddy(e);
    // The colon is removed from a copy, so the label keeps its own text: "Poort:" gives the
    // accessible name "Poort", and a caption without a colon, such as "Groep", stays as it is.
    e->setAccessibleName(QString(caption->text()).remove(u':'));
    return e;
}

// art and size go to Picture unchanged; the description becomes the accessible name, because a
// picture has no text of its own to be read.
Picture *picture(const QString &name, QWidget *parent, const QString &art, QSize size,
                 const QString &description)
{
    auto *p = make<Picture>(name, parent, art, size);
    p->setAccessibleName(description);
    return p;
}

} // namespace

// Every control pointer of the window is assigned here, so code that uses them must run after
// this. The window is three strips stacked without margins or spacing: the top and bottom strips
// have fixed heights and the event list takes the rest, with the splash panel laid over all of
// them.
void TMessages::createControls()
{
    setWindowTitle(u"Norvex Server Messages"_s);
    setFont(UiFont::tahoma(11));
    move(0, 0);
    // The strips take 158 and 57 of the 453, so at this size the event panel gets 453 - 158 - 57 =
    // 238.
    resize(736, 453);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top strip: server, shutdown address and logo. Locked until the access code is typed.
    panTop = panel(u"panTop"_s, this, false);
    panTop->setFixedHeight(158);
    // Disabling the frame disables every control inside it as well, so none of them can take focus
    // or input.
    panTop->setEnabled(false);
    auto *topLayout = new QHBoxLayout(panTop);
    topLayout->setContentsMargins(5, 5, 5, 5);
    topLayout->setSpacing(10);

    gbServerConnection = make<QGroupBox>(u"gbServerConnection"_s, panTop, u"Server verbinding"_s);
    // The group box has no layout, so its width must hold the children placed in it: the
    // connection picture ends at 188 + 50 = 238, inside 244.
    gbServerConnection->setFixedWidth(244);
    lblHost = label(u"lblHost"_s, u"Verbind met server:"_s, gbServerConnection, 18, 22);
    edHost = edit(u"edHost"_s, u"192.168.1.250"_s, gbServerConnection, {18, 41, 109, 21}, lblHost);
    lblPort = label(u"lblPort"_s, u"Poort:"_s, gbServerConnection, 133, 22);
    edPort = edit(u"edPort"_s, u"10012"_s, gbServerConnection, {133, 41, 49, 21}, lblPort);
    // Both pictures share one place and start hidden; TCPClientConnected and TCPClientDisconnected
    // each show one and hide the other, so neither shows until one of them first runs.
    imgDisconnected = picture(u"imgDisconnected"_s, gbServerConnection, u"disconnected"_s, {50, 50},
                              u"Niet verbonden met de server"_s);
    imgDisconnected->setGeometry(188, 43, 50, 50);
    imgDisconnected->hide();
    imgConnected = picture(u"imgConnected"_s, gbServerConnection, u"connected"_s, {50, 50},
                           u"Verbonden met de server"_s);
    imgConnected->setGeometry(188, 43, 50, 50);
    imgConnected->hide();
    // btnConnectClick compares the caption with its "Connect" constant to choose between opening
    // and closing, so this starting caption must match it exactly.
    btnConnect = make<QPushButton>(u"btnConnect"_s, gbServerConnection, u"Connect"_s);
    btnConnect->setGeometry(18, 68, 164, 25);
    // A check box does not wrap its caption, so the break is placed where the box is 164 wide.
    cbAutoConnection = make<QCheckBox>(u"cbAutoConnection"_s, gbServerConnection,
                                       u"Probeer automatisch\nverbinding te maken"_s);
    // The accessible name leaves out the line break of the caption.
    cbAutoConnection->setAccessibleName(u"Probeer automatisch verbinding te maken"_s);
    cbAutoConnection->setGeometry(18, 99, 164, 44);
    cbAutoConnection->setChecked(true);
    lblReconnect = label(u"lblReconnect"_s, u"0"_s, gbServerConnection, 200, 113);
    lblReconnect->setAccessibleName(u"Teller tot de volgende verbindingspoging"_s);
    // Room for as many digits as the highest count has, or the wider counts would be cut off.
    const QString widestCount(QString::number(ServerLinkWatchdog::kSilentTicksBeforeReopen).size(), u'8');
    lblReconnect->setMinimumWidth(lblReconnect->fontMetrics().horizontalAdvance(widestCount));
    lblReconnect->adjustSize();
    topLayout->addWidget(gbServerConnection);

    gbSDAction = make<QGroupBox>(u"gbSDAction"_s, panTop, u"Uitschakelen"_s);
    gbSDAction->setFixedWidth(210);
    // A child that is disabled on its own stays disabled when its parent is enabled, so enabling
    // panTop alone does not unlock this group.
    gbSDAction->setEnabled(false);
    Label7 = make<QLabel>(u"Label7"_s, gbSDAction,
                          u"Deze computer uitschakelen wanneer volgend adres op de bus verschijnt:"_s);
    Label7->setWordWrap(true);
    Label7->setGeometry(11, 22, 193, 32);
    Label3 = label(u"Label3"_s, u"Groep"_s, gbSDAction, 20, 56);
    edActGr = edit(u"edActGr"_s, u"5"_s, gbSDAction, {20, 70, 30, 21}, Label3);
    // The up-down works on edActGr within 0 to 15, and its position is set to the edit's starting
    // text, so the two agree from the start.
    udSDActGr = new UpDown(edActGr, 0, 15, gbSDAction);
    udSDActGr->setObjectName(u"udSDActGr"_s);
    udSDActGr->setPosition(5);
    Label4 = label(u"Label4"_s, u"Adres"_s, gbSDAction, 72, 56);
    edActAd = edit(u"edActAd"_s, u"0"_s, gbSDAction, {72, 70, 28, 21}, Label4);
    // 0 to 255 is the range of the one-byte address that HandleTelegram compares with the entered
    // address.
    udSDActAd = new UpDown(edActAd, 0, 255, gbSDAction);
    udSDActAd->setObjectName(u"udSDActAd"_s);
    udSDActAd->setPosition(0);
    Label5 = label(u"Label5"_s, u"Functie"_s, gbSDAction, 122, 56);
    cbbFunct = make<QComboBox>(u"cbbFunct"_s, gbSDAction);
    // With NoInsert a typed function is not added to the list; HandleTelegram reads currentText(),
    // so what is typed is exactly what TelegramRule::matches receives.
    cbbFunct->setEditable(true);
    cbbFunct->setInsertPolicy(QComboBox::NoInsert);
    // Typed texts are kept exactly as typed; no completion fills them in.
    cbbFunct->setCompleter(nullptr);
    cbbFunct->addItems({u"Set"_s, u"Reset"_s});
    // The starting function is set as the edit text, which is what currentText() returns for an
    // editable box.
    cbbFunct->setEditText(u"Reset"_s);
    cbbFunct->setGeometry(122, 70, 79, 21);
    // Named by hand, since edit() takes only a line edit.
    Label5->setBuddy(cbbFunct);
    cbbFunct->setAccessibleName(u"Functie"_s);
    topLayout->addWidget(gbSDAction);

    imgLogo = picture(u"imgLogo"_s, panTop, u"logo"_s, {220, 128}, u"Logo van Norvex"_s);
    imgLogo->setAlignment(Qt::AlignCenter);
    // Stretch 1 gives the logo whatever width the two fixed group boxes leave.
    topLayout->addWidget(imgLogo, 1);
    root->addWidget(panTop);

    // Middle: the event list, shown by "Online data".
    panOnline = panel(u"panOnline"_s, this);
    auto *onlineLayout = new QHBoxLayout(panOnline);
    onlineLayout->setContentsMargins(1, 1, 1, 1);
    onlineLayout->setSpacing(0);
    lbEvents = make<QListWidget>(u"lbEvents"_s, panOnline);
    // Equal, fixed row heights let the list place its rows without measuring each item as lines
    // are added.
    lbEvents->setUniformItemSizes(true);
    lbEvents->setStyleSheet(u"QListWidget::item { height: 13px; }"_s);
    lbEvents->setAccessibleName(u"Gebeurtenissen"_s);
    onlineLayout->addWidget(lbEvents, 1);
    Panel2 = panel(u"Panel2"_s, panOnline);
    Panel2->setFixedWidth(145);
    auto *panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->addStretch(1);
    imgHelp = picture(u"imgHelp"_s, Panel2, u"help"_s, {49, 64}, u"Handleiding openen"_s);
    // The help picture sits outside the column's layout, in the top-right corner: 96 + 49 = 145,
    // the width of Panel2; the stretch above the buttons keeps them at the bottom, away from it.
    imgHelp->setGeometry(96, 1, 49, 64);
    imgHelp->setCursor(Qt::PointingHandCursor);
    btnBusMonitor = make<QPushButton>(u"btnBusMonitor"_s, Panel2, u"Busmonitor"_s);
    btnBusMonitor->setFixedHeight(25);
    panel2Layout->addWidget(btnBusMonitor);
    Button1 = make<QPushButton>(u"Button1"_s, Panel2, u"Wis lijst"_s);
    Button1->setFixedHeight(25);
    panel2Layout->addWidget(Button1);
    onlineLayout->addWidget(Panel2);
    root->addWidget(panOnline, 1);

    // Bottom strip: access code, new code, update indicator and "Scherm verbergen".
    panBottom = panel(u"panBottom"_s, this);
    panBottom->setFixedHeight(57);
    auto *bottomLayout = new QHBoxLayout(panBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);

    gbCode = make<QGroupBox>(u"gbCode"_s, panBottom, u"Geef code:"_s);
    gbCode->setFixedWidth(209);
    edCode = make<QLineEdit>(u"edCode"_s, gbCode, u"edCode"_s);
    edCode->setEchoMode(QLineEdit::Password);
    edCode->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    edCode->setGeometry(8, 17, 120, 21);
    edCode->setAccessibleName(u"Geef code"_s);
    lblChangeCodes = make<ClickableLabel>(u"lblChangeCodes"_s, gbCode, u"Wijzigen..."_s);
    lblChangeCodes->move(134, 22);
    lblChangeCodes->setMinimumWidth(70);
    lblChangeCodes->adjustSize();
    lblChangeCodes->setEnabled(false);
    lblChangeCodes->setCursor(Qt::PointingHandCursor);
    lblChangeCodes->setAccessibleName(u"Code wijzigen"_s);
    // Reached with Tab from the code field, so that the code can be changed without a mouse.
    lblChangeCodes->setFocusPolicy(Qt::StrongFocus);
    bottomLayout->addWidget(gbCode);

    gbNewCode = make<QGroupBox>(u"gbNewCode"_s, panBottom, u"Nieuwe code:"_s);
    gbNewCode->setFixedWidth(263);
    edNewCode = make<QLineEdit>(u"edNewCode"_s, gbNewCode);
    edNewCode->setGeometry(11, 17, 120, 21);
    edNewCode->setAccessibleName(u"Nieuwe code"_s);
    btnNewCode = make<QPushButton>(u"btnNewCode"_s, gbNewCode, u"Nieuwe code opslaan"_s);
    btnNewCode->setGeometry(137, 17, 120, 21);
    // A hidden widget in a layout takes no room, so the stretch after it takes those 263 until it
    // is shown.
    gbNewCode->hide();
    bottomLayout->addWidget(gbNewCode);
    bottomLayout->addStretch(1);

    panUpdate = panel(u"panUpdate"_s, panBottom, false);
    panUpdate->setFixedWidth(112);
    auto *updateLayout = new QGridLayout(panUpdate);
    updateLayout->setContentsMargins(0, 0, 0, 0);
    updateLayout->setSpacing(0);
    lblUpdate = make<ClickableLabel>(u"lblUpdate"_s, panUpdate, u"Update"_s);
    lblUpdate->setAlignment(Qt::AlignCenter);
    lblUpdate->setContentsMargins(0, 5, 0, 5);
    updateLayout->addWidget(lblUpdate, 0, 0);
    imgUpdateOK = picture(u"imgUpdateOK"_s, panUpdate, u"thumb-up"_s, {24, 24}, u"Geen nieuwere versie"_s);
    // The thumb down and the text that goes with it start the download of the newer release.
    imgUpdateNOK =
        picture(u"imgUpdateNOK"_s, panUpdate, u"thumb-down"_s, {24, 24}, u"Nieuwere versie beschikbaar"_s);
    imgUpdateNOK->setCursor(Qt::PointingHandCursor);
    // Both thumbs share cell (1, 0), one on top of the other below the text; 25 + 24 + 25 = 74 of
    // the 112 width.
    for (QLabel *thumb : std::initializer_list<QLabel *>{imgUpdateOK, imgUpdateNOK}) {
        thumb->setAlignment(Qt::AlignCenter);
        thumb->setContentsMargins(25, 0, 25, 0);
        updateLayout->addWidget(thumb, 1, 0);
    }
    bottomLayout->addWidget(panUpdate);

    auto *closeColumn = new QVBoxLayout;
    // The top margin of 25 pushes the button down: 25 + 27 + 3 = 55 fits the strip's 57.
    closeColumn->setContentsMargins(3, 25, 3, 3);
    btnClose = make<QPushButton>(u"btnClose"_s, panBottom, u"Scherm verbergen"_s);
    btnClose->setFixedSize(141, 27);
    closeColumn->addWidget(btnClose);
    bottomLayout->addLayout(closeColumn);
    root->addWidget(panBottom);

    // The splash panel lies over the window, outside the layout, until the auto-hide.
    panCall = make<QFrame>(u"panCall"_s, this);
    // Set in the sheet, since a style sheet of the application would otherwise win over setFont().
    panCall->setStyleSheet(u"QFrame#panCall { background: white; } "
                           u"QFrame#panCall QLabel { color: black; font: italic 19px \"%1\"; }"_s.arg(
                               UiFont::tahoma(19).family()));
    auto *callLayout = new QVBoxLayout(panCall);
    callLayout->setContentsMargins(10, 5, 10, 5);
    Image4 = picture(u"Image4"_s, panCall, u"splash"_s, {700, 111}, u"Norvex"_s);
    Image4->setFixedHeight(111);
    Image4->setAlignment(Qt::AlignCenter);
    callLayout->addWidget(Image4);
    Label1 = make<QLabel>(u"Label1"_s, panCall,
                          u"Deze computer kan uitgeschakeld worden door een actie op de Norvex bus."_s);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    callLayout->addWidget(Label1);
    callLayout->addStretch(1);
    // The panel is a child of the window but in no layout, so the layout neither places nor sizes
    // it; raise() puts it above the strips, which were created before it.
    panCall->raise();
}

// The menu's items and separators are added in the order they appear. The tray icon starts with
// the waiting hint; TCPClientConnected and TCPClientDisconnected replace its hint, icon and
// balloon hint. It needs m_services, since it is given the services' trayHost.
void TMessages::createTray()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    // Each menu item gets an object name as well, like the controls.
    const auto item = [this](const QString &name, const QString &caption) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    Onlinedata1 = item(u"Onlinedata1"_s, u"Online data"_s);
    Busmonitor1 = item(u"Busmonitor1"_s, u"Busmonitor"_s);
    Minimaliseren1 = item(u"Minimaliseren1"_s, u"Minimaliseren"_s);
    PopupMenu1->addSeparator()->setObjectName(u"N1"_s);
    Bezoekonzewebsite1 = item(u"Bezoekonzewebsite1"_s, u"Bezoek onze website"_s);
    About1 = item(u"About1"_s, u"About..."_s);
    PopupMenu1->addSeparator()->setObjectName(u"N2"_s);
    Afsluiten1 = item(u"Afsluiten1"_s, u"Afsluiten"_s);

    TrayIcon1 = new TrayIcon(m_services.trayHost, this);
    TrayIcon1->setObjectName(u"TrayIcon1"_s);
    TrayIcon1->setIcon(Pictures::programIcon(), u"program"_s);
    TrayIcon1->setHint(u"Norvex Server wait for connection"_s);
    TrayIcon1->setBalloonTitle(u"Norvex Server Messages"_s);
    TrayIcon1->setBalloonHint(u"Norvex Server "_s);
    TrayIcon1->setPopupMenu(PopupMenu1);
    TrayIcon1->setVisible(true);
}

// TimerReconnect and HideTimer run from creation. TCPTimer and BalloonTimer start off until
// TCPClientConnected enables both; TCPClientDisconnected stops TCPTimer and enables BalloonTimer
// again. tiUpdate is not started here.
void TMessages::createTimers()
{
    const auto timer = [this](const QString &name, int ms, bool on) {
        auto *t = new Timer(ms, this);
        t->setObjectName(name);
        t->setEnabled(on);
        return t;
    };
    TCPTimer = timer(u"TCPTimer"_s, ServerLinkWatchdog::kLinkCheckMs, false);
    // The reconnect tick runs even before any link exists, but TimerReconnectTimer returns at once
    // while automatic connection is unchecked.
    TimerReconnect = timer(u"TimerReconnect"_s, ServerLinkWatchdog::kTickMs, true);
    HideTimer = timer(u"HideTimer"_s, 5000, true);
    BalloonTimer = timer(u"BalloonTimer"_s, ServerLinkWatchdog::kBalloonDelayMs, false);
    tiUpdate = timer(u"tiUpdate"_s, 5000, false);
}
