#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

// The notification-area icon with its hint, balloon and popup menu. Its state stays readable
// where no tray host runs (tests, bare X servers); the desktop icon exists only where one does.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    TrayIcon(bool hostAvailable, QObject *parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area to live in.
    static bool desktopHasTray();
    bool hostAvailable() const { return m_hostAvailable; }

    void setIcon(const QIcon &icon);
    void setPopupMenu(QMenu *menu);
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    void setHint(const QString &hint);
    QString hint() const { return m_hint; }

    void setBalloonTitle(const QString &title) { m_balloonTitle = title; }
    QString balloonTitle() const { return m_balloonTitle; }
    void setBalloonHint(const QString &text) { m_balloonHint = text; }
    QString balloonHint() const { return m_balloonHint; }
    // In milliseconds, as the old tray component took it; a time-out too short to read leaves the
    // display time to the desktop.
    void setBalloonTimeout(int ms) { m_balloonTimeout = ms; }
    int balloonTimeout() const { return m_balloonTimeout; }

    void showBalloonHint();
    int balloonsShown() const { return m_balloonsShown; }

signals:
    // A mouse button went down on the icon.
    void mouseDown(Qt::MouseButton button);

private:
    bool m_hostAvailable;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    bool m_visible = false;
    QString m_hint;
    QString m_balloonTitle;
    QString m_balloonHint;
    int m_balloonTimeout = 0;
    int m_balloonsShown = 0;
};
