#pragma once

#include "tools/norvex-sim/ProjectStore.h"
#include "tools/norvex-sim/RemoteMethodServer.h"

#include "remote/Connection.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The simulated server's remote methods on loopback, in this process, over a temporary store.
// Calls wait in the thread's event loop, so the server answers them while they wait.
class SimulatedServer
{
public:
    SimulatedServer() : m_store(m_dir.path()), m_server(m_store) { m_listening = m_server.listen(0, 0); }

    bool listening() const { return m_listening; }
    ProjectStore &store() { return m_store; }
    RemoteMethodServer &server() { return m_server; }
    RemoteFaults &faults() { return m_server.faults(); }
    const QStringList &calls() { return m_server.methods().calls(); }

    // Points a connection at this server over HTTP or TCP.
    void configure(remote::Connection &connection, bool http) const
    {
        connection.setParam(u"HostName"_s, u"127.0.0.1"_s);
        connection.setParam(u"Port"_s, QString::number(http ? m_server.httpPort() : m_server.tcpPort()));
        connection.setParam(u"CommunicationProtocol"_s, http ? u"http"_s : u"tcp/ip"_s);
        connection.setParam(u"DatasnapContext"_s, u"datasnap/"_s);
        connection.setParam(u"BufferKBSize"_s, u"1000"_s);
        connection.setParam(u"CommunicationTimeout"_s, u"5000"_s);
    }

private:
    QTemporaryDir m_dir;
    ProjectStore m_store;
    RemoteMethodServer m_server;
    bool m_listening = false;
};

// Adds one row per transport to a data-driven test; the column "http" says which.
inline void addTransportRows()
{
    QTest::addColumn<bool>("http");
    QTest::newRow("tcp") << false;
    QTest::newRow("http") << true;
}
