// The server link of the main window: the connection with its reconnect watchdog, the telegram
// reader and the power-off on the chosen telegram.
#include "tray/TMessages.h"

#include "desktop/Pictures.h"
#include "desktop/TrayIcon.h"
#include "platform/core/Convert.h"
#include "platform/core/Logger.h"
#include "platform/core/Timer.h"
#include "platform/net/TcpClient.h"
#include "platform/net/ThreadComponent.h"
#include "platform/os/Power.h"
#include "serverlink/LinkLogLines.h"
#include "serverlink/TelegramRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The reader waits for data without a time limit: data, a stop or the end of the link wake it.
constexpr int kWaitWithoutLimit = -1;
// A full chunk of the link still waiting after a batch was handled: the reader is behind.
constexpr qint64 kBehindBytes = 65536;
const QString kConnectCaption = u"Connect"_s;
const QString kDisconnectCaption = u"Disconnect"_s;
const QString kConnectedText = u"Norvex Server verbonden"_s;
const QString kDisconnectedText = u"Norvex Server niet verbonden"_s;
const QString kShutdownPrivilege = u"SeShutdownPrivilege"_s;

// The port text as a port number; a text that is not one gives the fallback port.
std::uint16_t portFromText(const QString &text)
{
    try {
        const int port = StrToInt(text);
        if (port >= 0 && port <= std::numeric_limits<std::uint16_t>::max())
            return std::uint16_t(port);
    } catch (const ConvertError &) {
        // Letters or an empty field: the fallback below.
    }
    return MessagesSettings::kDefaultPort;
}

} // namespace

void TMessages::createLink()
{
    TCPClient = new TcpClient(this);
    TCPClient->setObjectName(u"TCPClient"_s);
}

void TMessages::connectLinkHandlers()
{
    connect(TCPClient, &TcpClient::connected, this, &TMessages::TCPClientConnected);
    connect(TCPClient, &TcpClient::disconnected, this, &TMessages::TCPClientDisconnected);
    connect(TCPTimer, &Timer::timeout, this, &TMessages::TCPTimerTimer);
    connect(TimerReconnect, &Timer::timeout, this, &TMessages::TimerReconnectTimer);
    connect(btnConnect, &QPushButton::clicked, this, &TMessages::btnConnectClick);
}

void TMessages::createReader()
{
    TcpThread = std::make_unique<ThreadComponent>([this](ThreadComponent &reader) { TCPThreadRun(reader); });
    TcpThread->setObjectName(u"TcpThread"_s);
}

void TMessages::freeReader()
{
    if (!TcpThread)
        return;
    TcpThread->Stop();
    TcpThread.reset();
}

// ---- Connection ----------------------------------------------------------------------------

void TMessages::OpenConnection()
{
    TCPClient->Disconnect();
    // The previous reader must have ended before a new link exists, or it could read from it.
    if (TcpThread) {
        TcpThread->Stop();
        TcpThread->WaitFor();
    }
    if (edHost->text().isEmpty())
        return;
    TCPClient->setHost(edHost->text());
    TCPClient->setPort(portFromText(edPort->text()));
    try {
        TCPClient->Connect();
        TimerReconnect->setEnabled(true);
    } catch (const TcpError &error) {
        Logger::Send(u"Connect to %1:%2 failed: %3"_s.arg(TCPClient->host())
                         .arg(TCPClient->port())
                         .arg(error.message()));
        CloseConnection();
    }
}

void TMessages::CloseConnection()
{
    TCPClient->Disconnect();
    TCPClient->ClearInputBuffer();
    // Also after the client's own disconnected event: the disconnected state always shows.
    TCPClientDisconnected();
}

void TMessages::TCPClientConnected()
{
    TCPTimer->setEnabled(true);
    BalloonTimer->setEnabled(true);
    imgConnected->show();
    imgDisconnected->hide();
    btnConnect->setText(kDisconnectCaption);
    TrayIcon1->setHint(kConnectedText);
    TrayIcon1->setIcon(Pictures::icon(u"tray-connected"_s), u"connected"_s);
    TrayIcon1->setBalloonHint(kConnectedText);
    edPort->setEnabled(false);
    edHost->setEnabled(false);
    m_watchdog.setConnected(true);
    if (TcpThread) {
        // The previous reader has ended (OpenConnection waits for it): pairing starts anew.
        m_reader = ReaderState();
        TcpThread->Start();
    }
    Logger::Send(LinkLogLines::ClientConnected);
}

void TMessages::TCPClientDisconnected()
{
    if (TcpThread)
        TcpThread->Stop();
    TCPTimer->setEnabled(false);
    imgDisconnected->show();
    imgConnected->hide();
    btnConnect->setText(kConnectCaption);
    TrayIcon1->setHint(kDisconnectedText);
    TrayIcon1->setIcon(Pictures::icon(u"tray-disconnected"_s), u"disconnected"_s);
    TrayIcon1->setBalloonHint(kDisconnectedText);
    edPort->setEnabled(true);
    edHost->setEnabled(true);
    m_watchdog.setConnected(false);
    BalloonTimer->setEnabled(true);
    Logger::Send(LinkLogLines::ClientDisconnected);
}

void TMessages::TCPTimerTimer()
{
    if (TCPClient->Connected())
        return;
    CloseConnection();
    m_watchdog.linkLost();
}

void TMessages::TimerReconnectTimer()
{
    if (!cbAutoConnection->isChecked())
        return;
    m_watchdog.runTick(
        [this] {
            CloseConnection();
            AddEventLine(u"Reconnect via timer"_s);
            OpenConnection();
        },
        [this](const std::exception &error) {
            Logger::Send(u"Reconnect failed: %1"_s.arg(Error::describe(error)));
            CloseConnection();
        });
    lblReconnect->setText(QString::number(ReconnectVar));
}

void TMessages::resumedFromSleep()
{
    Logger::Send(u"Resumed from sleep: the link to the server is opened anew"_s);
    CloseConnection();
    if (!cbAutoConnection->isChecked())
        return;
    m_watchdog.telegramReceived();
    OpenConnection();
    // The network may need a moment after the wake-up: try again six ticks later, not in three minutes.
    if (!ConnectionStatus)
        m_watchdog.linkLost();
}

void TMessages::networkBecameAvailable()
{
    if (ConnectionStatus || !cbAutoConnection->isChecked())
        return;
    Logger::Send(u"Network available: the link to the server is tried at once"_s);
    m_watchdog.telegramReceived();
    OpenConnection();
    // Not there yet: the next attempt follows six ticks later, as after any lost link.
    if (!ConnectionStatus)
        m_watchdog.linkLost();
}

void TMessages::btnConnectClick()
{
    if (btnConnect->text() == kConnectCaption)
        OpenConnection();
    else
        CloseConnection();
}

// ---- Telegram reader -----------------------------------------------------------------------

void TMessages::TCPThreadRun(ThreadComponent &reader)
{
    try {
        if (!TCPClient->CheckForDataOnSource(0, &reader.stopSignal()) && TCPClient->InputBufferIsEmpty()) {
            // Nothing more at hand: a first byte held now waits for its partner from here on.
            m_reader.assembler.streamDry(readerClock());
            TCPClient->CheckForDataOnSource(kWaitWithoutLimit, &reader.stopSignal());
        }
        const QByteArray bytes = TCPClient->ReadAvailable();
        if (bytes.isEmpty())
            return;
        std::vector<Telegram> telegrams;
        const auto dropped = m_reader.assembler.add(bytes, readerClock(), telegrams);
        reader.Synchronize([this, &telegrams, &dropped] {
            if (dropped)
                Logger::Send(LinkLogLines::TelegramReaderPrefix +
                             u"dropped the lone byte %1, which waited %2 ms for its partner; the next byte "
                             u"starts a new telegram"_s.arg(dropped->value, 2, 16, QChar(u'0'))
                                 .arg(dropped->waited.count()));
            handleTelegrams(telegrams);
        });
        m_reader.handled += qint64(telegrams.size());
        sayIfBehind(reader);
    } catch (const std::exception &error) {
        const QString reason = Error::describe(error);
        reader.Synchronize([this, reason] { closeAfterReaderError(reason); });
    }
}

// The link holds back what the reader has not taken, so a server that sends faster than the
// telegrams are handled is slowed down and nothing is lost; the log says so once per link.
void TMessages::sayIfBehind(ThreadComponent &reader)
{
    if (m_reader.saidBehind)
        return;
    const qint64 waiting = TCPClient->BytesWaitingOnSource();
    if (waiting < kBehindBytes)
        return;
    m_reader.saidBehind = true;
    const qint64 handled = m_reader.handled;
    reader.Synchronize([waiting, handled] {
        Logger::Send(LinkLogLines::TelegramReaderPrefix +
                     u"telegrams arrive faster than they are handled: %1 bytes wait in the link after %2 "
                     u"telegrams; the server is held back and no telegram is dropped"_s.arg(waiting)
                         .arg(handled));
    });
}

void TMessages::handleTelegrams(const std::vector<Telegram> &telegrams)
{
    for (const Telegram &telegram : telegrams) {
        Lsb = telegram.address;
        Msb = telegram.functionAndGroup;
        HandleTelegram();
        // Watchers get their copy only after the telegram was handled, and never when the
        // handling failed: nothing they do can delay or change it.
        emit telegramHandled(telegram);
    }
}

void TMessages::HandleTelegram()
{
    m_watchdog.telegramReceived();
    if (!TelegramRule::matches(cbbFunct->currentText(), edActAd->text(), edActGr->text(), Telegram{Lsb, Msb}))
        return;
    AutoClose = true;
    m_services.power.SetProcessPrivilege(kShutdownPrivilege, true);
    // The last line a user finds in the log of a computer that went off.
    const Telegram telegram{Lsb, Msb};
    Logger::Send(u"Power-off telegram %1 (group %2, address %3, function %4): requesting a forced power-off"_s
                     .arg(QString::fromLatin1(telegram.bytes().toHex(' ')))
                     .arg(telegram.group())
                     .arg(telegram.address)
                     .arg(telegram.function()));
    m_services.power.PowerOff();
}

void TMessages::closeAfterReaderError(const QString &reason)
{
    Logger::Send(LinkLogLines::TelegramReaderPrefix + reason);
    // A reader that was stopped failed because the link was closed here already; closing again
    // could only close a newer link.
    if (TcpThread && TcpThread->Stopped())
        return;
    CloseConnection();
}
