#pragma once

#include "remote/Command.h"
#include "remote/Transport.h"

#include <QMap>
#include <QString>

#include <memory>

namespace remote {

// A remote-method connection: a driver name and text parameters as the settings name them
// ("HostName", "Port", "CommunicationProtocol" "tcp/ip" or "http", "DatasnapContext",
// "BufferKBSize", "Filters", "CommunicationTimeout" in ms, "CallTimeout" in ms, "DSAuthUser" and
// "DSAuthPassword" for HTTP basic authentication), opened and closed as a whole. Parameters take
// effect at the next open. Parameter names match without regard to case.
class Connection
{
public:
    static const QString kDriverName;

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setDriverName(const QString &name) { m_driverName = name; }
    const QString &driverName() const { return m_driverName; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setParam(const QString &name, const QString &value);
    QString param(const QString &name) const;

    // Opens the transport the parameters name; an open connection stays open. Throws
    // TransportError with the reason and the address when it cannot.
    void open();
    void close();
    bool connected() const;

    std::unique_ptr<Command> createCommand();
    // How many commands this connection has created, for the checks of their reuse.
    int commandsCreated() const { return m_commandsCreated; }
    // The open transport; throws TransportError when the connection is closed.
    Transport &transport();

private:
    std::unique_ptr<Transport> makeTransport() const;

    QString m_driverName = kDriverName;
    bool m_loginPrompt = false;
    QMap<QString, QString> m_params; // keys in lower case
    std::unique_ptr<Transport> m_transport;
    int m_commandsCreated = 0;
};

} // namespace remote
