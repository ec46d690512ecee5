#include "desktop/TrayIcon.h"

#include "desktop/TrayHost.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

namespace {

// Shorter display times would make the balloon vanish before it can be read on desktops that
// honour them to the letter; the old shell showed such balloons for its own minimum time.
constexpr int kShortestReadableMs = 3000;
constexpr int kDesktopDefaultMs = 10000;

} // namespace

TrayIcon::TrayIcon(TrayHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    connect(&m_host, &TrayHost::availableChanged, this, &TrayIcon::onHostChanged);
    if (m_host.available())
        makeDesktopIcon();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::hostAvailable() const
{
    return m_host.available();
}

void TrayIcon::onHostChanged(bool available)
{
    // Once made, the desktop's icon follows its notification area by itself (a restarted panel
    // takes it up again); only the first appearance needs making it.
    if (available && !m_icon)
        makeDesktopIcon();
    emit hostAvailableChanged(available);
}

void TrayIcon::makeDesktopIcon()
{
    m_icon = std::make_unique<QSystemTrayIcon>();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Trigger:
                case QSystemTrayIcon::DoubleClick:
                    emit mouseDown(Qt::LeftButton);
                    break;
                case QSystemTrayIcon::Context:
                    emit mouseDown(Qt::RightButton);
                    break;
                case QSystemTrayIcon::MiddleClick:
                    emit mouseDown(Qt::MiddleButton);
                    break;
                case QSystemTrayIcon::Unknown:
                    break;
                }
            });
    m_icon->setIcon(m_picture);
    m_icon->setToolTip(m_hint);
    if (m_menu)
        m_icon->setContextMenu(m_menu);
    m_icon->setVisible(m_visible);
    if (!m_pendingNotice.isEmpty())
        m_icon->showMessage(m_balloonTitle, std::exchange(m_pendingNotice, QString()),
                            QSystemTrayIcon::Warning, kDesktopDefaultMs);
}

void TrayIcon::setIcon(const QIcon &icon, const QString &name)
{
    m_picture = icon;
    m_iconName = name;
    if (m_icon)
        m_icon->setIcon(icon);
}

void TrayIcon::setPopupMenu(QMenu *menu)
{
    m_menu = menu;
    if (m_icon)
        m_icon->setContextMenu(menu);
}

void TrayIcon::setVisible(bool visible)
{
    m_visible = visible;
    if (m_icon)
        m_icon->setVisible(visible);
}

void TrayIcon::setHint(const QString &hint)
{
    m_hint = hint;
    if (m_icon)
        m_icon->setToolTip(hint);
}

void TrayIcon::showBalloonHint()
{
    ++m_balloonsShown;
    if (!m_icon)
        return;
    const int displayMs = m_balloonTimeout < kShortestReadableMs ? kDesktopDefaultMs : m_balloonTimeout;
    m_icon->showMessage(m_balloonTitle, m_balloonHint, QSystemTrayIcon::NoIcon, displayMs);
}

void TrayIcon::showNotice(const QString &text)
{
    m_notices.append(text);
    if (!m_icon) {
        m_pendingNotice = text;
        return;
    }
    m_icon->showMessage(m_balloonTitle, text, QSystemTrayIcon::Warning, kDesktopDefaultMs);
}
