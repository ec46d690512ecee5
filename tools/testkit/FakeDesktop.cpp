/*
 * Serves a fake notification area and notification server on a given D-Bus address from a worker
 * thread, and reads the program's tray item back as a tray host would. The constructor moves both
 * service objects onto that thread, connects under a unique connection name and claims both
 * well-known names. The destructor unregisters and disconnects, then stops the thread, whose
 * finished signal deletes the objects. Incoming D-Bus calls run on the worker thread while the
 * test reads from its own, so the service objects guard their lists with mutexes. toolTip and
 * clickMenuEntry go through itemProperty, which queries the first registered item with blocking
 * five-second calls.
 */
#include "tools/testkit/FakeDesktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QUuid>

using namespace Qt::StringLiterals;

QStringList FakeStatusNotifierWatcher::registeredItems() const
{
    // Returns a copy under the lock, because registrations land on the worker thread while the
    // test reads.
    QMutexLocker lock(&m_mutex);
    return m_items;
}

std::optional<std::chrono::steady_clock::time_point> FakeStatusNotifierWatcher::firstRegisteredAt() const
{
    QMutexLocker lock(&m_mutex);
    return m_firstRegisteredAt;
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service)
{
    // The time is taken before the lock, so waiting for the mutex does not delay the stamp.
    const auto now = std::chrono::steady_clock::now();
    // Some items announce only their object path; the item then lives at the caller's name.
    const QString item = service.startsWith(u'/') ? message().service() : service;
    QMutexLocker lock(&m_mutex);
    // Only the first registration sets the time; later ones, duplicates included, are only
    // appended, so an item that registers twice is listed twice.
    if (m_items.isEmpty())
        m_firstRegisteredAt = now;
    m_items.append(item);
}

QList<DesktopNotification> FakeNotifications::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

uint FakeNotifications::Notify(const QString &, uint replacesId, const QString &, const QString &summary,
                               const QString &body, const QStringList &, const QVariantMap &, int)
{
    QMutexLocker lock(&m_mutex);
    m_received.append({summary, body});
    // A nonzero replacesId is handed back as it is; otherwise ids count up from 1. Replacements
    // are recorded as new entries too.
    return replacesId != 0 ? replacesId : ++m_lastId;
}

// Closing does nothing, so received() keeps every balloon.
void FakeNotifications::CloseNotification(uint) {}

QStringList FakeNotifications::GetCapabilities()
{
    return {u"body"_s};
}

// The return value is the server name; vendor, version and spec version come back through the out
// parameters.
QString FakeNotifications::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = u"Norvex test desk"_s;
    version = u"1.0"_s;
    specVersion = u"1.2"_s;
    return u"fake-desktop"_s;
}

FakeDesktop::FakeDesktop(const QString &busAddress)
    : m_watcher(new FakeStatusNotifierWatcher), m_notifications(new FakeNotifications),
      m_connectionName(u"fake-desktop-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The objects have no parent, so they can move; this happens before start so their slots run
    // on m_thread.
    m_watcher->moveToThread(&m_thread);
    m_notifications->moveToThread(&m_thread);
    // The objects are deleted when the thread finishes, after the destructor's quit and wait.
    QObject::connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    QObject::connect(&m_thread, &QThread::finished, m_notifications, &QObject::deleteLater);
    m_thread.start();
    // connectToBus reuses a connection of the same name, so a fresh id keeps each FakeDesktop on a
    // connection of its own.
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    const auto serve = [&bus](const QString &service, const QString &path, QObject *object) {
        // Only Q_SCRIPTABLE slots and the declared properties are exported.
        return bus.registerService(service) && bus.registerObject(path, object,
                                                                  QDBusConnection::ExportScriptableSlots |
                                                                      QDBusConnection::ExportAllProperties);
    };
    // Short-circuits: nothing is claimed without a connection, and the notification server is
    // tried only after the watcher succeeded.
    m_registered =
        bus.isConnected() &&
        serve(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s, m_watcher) &&
        serve(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s, m_notifications);
}

FakeDesktop::~FakeDesktop()
{
    QDBusConnection bus(m_connectionName);
    bus.unregisterObject(u"/StatusNotifierWatcher"_s);
    bus.unregisterObject(u"/org/freedesktop/Notifications"_s);
    // The objects leave the bus before the thread that deletes them stops.
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
}

QString FakeDesktop::trayItem() const
{
    // value(0) yields an empty string while nothing has registered.
    return m_watcher->registeredItems().value(0);
}

QVariant FakeDesktop::itemProperty(const QString &name) const
{
    const QString item = trayItem();
    if (item.isEmpty())
        return {};
    QDBusMessage get = QDBusMessage::createMethodCall(item, u"/StatusNotifierItem"_s,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get.setArguments({u"org.kde.StatusNotifierItem"_s, name});
    // An error reply or a timeout after 5000 ms gives an invalid QVariant below.
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get answers a variant, unwrapped here.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::optional<TrayToolTip> FakeDesktop::toolTip() const
{
    const QVariant value = itemProperty(u"ToolTip"_s);
    // A structured property arrives as a QDBusArgument; anything else gives no tooltip.
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    // (sa(iiay)ss): icon name, icon pictures, title, text.
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != u"(sa(iiay)ss)"_s)
        return std::nullopt;
    QString iconName;
    TrayToolTip tip;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    // The icon pictures are read and dropped only to move past the array.
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> tip.title >> tip.subTitle;
    argument.endStructure();
    return tip;
}

namespace {

// The id of the entry with that caption in a dbusmenu layout, (ia{sv}av) with the children as
// variants of the same; -1 when there is none.
int findMenuEntry(const QDBusArgument &layout, const QString &caption)
{
    int id = -1;
    QVariantMap properties;
    int found = -1;
    layout.beginStructure();
    layout >> id >> properties;
    // Mnemonic markers are stripped, so a label "&Quit" matches "Quit".
    if (QString(properties.value(u"label"_s).toString()).remove(u'&') == caption)
        found = id;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        // Children are still read after a match, so the array is consumed before endArray; the
        // first match in depth-first order wins.
        if (found < 0)
            found = findMenuEntry(child.variant().value<QDBusArgument>(), caption);
    }
    layout.endArray();
    layout.endStructure();
    return found;
}

} // namespace

bool FakeDesktop::clickMenuEntry(const QString &caption) const
{
    // Menu is an object path; a missing or failed property gives an empty path.
    const QString menu = itemProperty(u"Menu"_s).value<QDBusObjectPath>().path();
    if (menu.isEmpty())
        return false;
    const QDBusConnection bus(m_connectionName);
    QDBusMessage getLayout =
        QDBusMessage::createMethodCall(trayItem(), menu, u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
    // Parent id 0 with depth -1 asks for the whole tree, and an empty list asks for all
    // properties.
    getLayout.setArguments({0, -1, QStringList()});
    const QDBusMessage layout = bus.call(getLayout, QDBus::Block, 5000);
    // The reply is the layout revision followed by the layout.
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() != 2)
        return false;
    const int id = findMenuEntry(layout.arguments().at(1).value<QDBusArgument>(), caption);
    if (id < 0)
        return false;
    QDBusMessage event =
        QDBusMessage::createMethodCall(trayItem(), menu, u"com.canonical.dbusmenu"_s, u"Event"_s);
    // The arguments are the entry id, the event type, a data variant and a timestamp.
    event.setArguments({id, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
    return bus.call(event, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}
