#include "desktop/TrayIcon.h"

#include <QSystemTrayIcon>

namespace {

// Shorter display times would make the balloon vanish before it can be read on desktops that
// honour them to the letter; the old shell showed such balloons for its own minimum time.
constexpr int kShortestReadableMs = 3000;
constexpr int kDesktopDefaultMs = 10000;

} // namespace

TrayIcon::TrayIcon(bool hostAvailable, QObject *parent) : QObject(parent), m_hostAvailable(hostAvailable)
{
    if (!m_hostAvailable)
        return;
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
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::desktopHasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setIcon(const QIcon &icon)
{
    if (m_icon)
        m_icon->setIcon(icon);
}

void TrayIcon::setPopupMenu(QMenu *menu)
{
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
