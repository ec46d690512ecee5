#pragma once

#include "remote/Connection.h"

namespace projectsync {

// Closes a connection when the transfer that opened it ends, whichever way it ends.
class ConnectionCloser
{
public:
    explicit ConnectionCloser(remote::Connection &connection) : m_connection(connection) {}
    ~ConnectionCloser() { m_connection.close(); }
    ConnectionCloser(const ConnectionCloser &) = delete;
    ConnectionCloser &operator=(const ConnectionCloser &) = delete;

private:
    remote::Connection &m_connection;
};

} // namespace projectsync
