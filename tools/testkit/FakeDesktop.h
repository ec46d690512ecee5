#pragma once

#include <QDBusContext>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <chrono>
#include <optional>

// The notification area's registry: Qt puts a tray icon on the D-Bus only when this service
// exists, and then announces its item here.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList registeredItems() const;
    // When the first item registered (steady clock); empty until one did.
    std::optional<std::chrono::steady_clock::time_point> firstRegisteredAt() const;
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service);

private:
    mutable QMutex m_mutex;
    QStringList m_items;
    std::optional<std::chrono::steady_clock::time_point> m_firstRegisteredAt;
};

// A balloon as the desktop received it.
struct DesktopNotification
{
    QString summary;
    QString body;
    bool operator==(const DesktopNotification &) const = default;
};

// The desktop's notification server, where Qt sends the tray icon's balloons.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<DesktopNotification> received() const;

public slots:
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                             const QString &summary, const QString &body, const QStringList &actions,
                             const QVariantMap &hints, int expireTimeout);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    mutable QMutex m_mutex;
    QList<DesktopNotification> m_received;
    uint m_lastId = 0;
};

// The tooltip of a tray item as a desktop shows it.
struct TrayToolTip
{
    QString title;
    QString subTitle;
};

// A desktop's notification area and notification server on a private session bus, served from a
// thread of its own so that the test may block while the program talks to it.
class FakeDesktop
{
public:
    explicit FakeDesktop(const QString &busAddress);
    ~FakeDesktop();
    FakeDesktop(const FakeDesktop &) = delete;
    FakeDesktop &operator=(const FakeDesktop &) = delete;

    bool registered() const { return m_registered; }
    // The bus name of the first tray item that registered; empty until one did.
    QString trayItem() const;
    // When the first tray item registered (steady clock); empty until one did.
    std::optional<std::chrono::steady_clock::time_point> trayItemRegisteredAt() const
    {
        return m_watcher->firstRegisteredAt();
    }
    QList<DesktopNotification> notifications() const { return m_notifications->received(); }
    // Reads the item's ToolTip property as a tray host would; empty when the item does not answer.
    std::optional<TrayToolTip> toolTip() const;
    // Picks the entry with that caption from the item's menu as a tray host does when the user
    // clicks it (com.canonical.dbusmenu); false when the item, its menu or the entry is missing.
    bool clickMenuEntry(const QString &caption) const;

private:
    // A property of the tray item, read as a tray host would; invalid when the item does not answer.
    QVariant itemProperty(const QString &name) const;

    QThread m_thread;
    FakeStatusNotifierWatcher *m_watcher;
    FakeNotifications *m_notifications;
    QString m_connectionName;
    bool m_registered = false;
};
