#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QMenu;
class QSystemTrayIcon;
class TrayHost;

// The notification-area icon with its hint, balloon and popup menu. It exists from the start,
// whether or not the desktop has a notification area: its state stays readable (tests, bare X
// servers), and the desktop's icon is made with that state as soon as a notification area
// appears. Qt chooses between the StatusNotifierItem and the XEmbed tray once, when the desktop
// icon is made, so making it before a StatusNotifierWatcher runs would lose that tray for good.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(TrayHost &host, QObject *parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area now.
    bool hostAvailable() const;
    // Whether the desktop's icon was made.
    bool inTray() const { return m_icon != nullptr; }

    // The picture, and a name for it that tests and logs can read ("connected", ...).
    void setIcon(const QIcon &icon, const QString &name);
    QString iconName() const { return m_iconName; }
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

    // A balloon with the balloon title and a text of its own, for a problem the user should know
    // of; the connection's balloon text stays as it is. Without a notification area yet, it is
    // shown as soon as one appears.
    void showNotice(const QString &text);
    QStringList noticesShown() const { return m_notices; }

signals:
    // A mouse button went down on the icon.
    void mouseDown(Qt::MouseButton button);
    // A notification area appeared or went away.
    void hostAvailableChanged(bool available);

private:
    void onHostChanged(bool available);
    void makeDesktopIcon();

    TrayHost &m_host;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QIcon m_picture;
    QString m_iconName;
    QPointer<QMenu> m_menu;
    bool m_visible = false;
    QString m_hint;
    QString m_balloonTitle;
    QString m_balloonHint;
    int m_balloonTimeout = 0;
    int m_balloonsShown = 0;
    QStringList m_notices;
    QString m_pendingNotice;
};
