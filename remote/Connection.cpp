/*
 * Holds a connection's settings as text parameters whose names match without regard to case, and
 * turns them into a TCP or HTTP transport when the connection is opened. open() builds the
 * transport from the current parameters through makeTransport(), which checks the driver name, the
 * filters, the port and the protocol. Commands created here reach the server through transport(),
 * which throws until open() has succeeded and again after close().
 */
#include "remote/Connection.h"

#include "remote/HttpTransport.h"
#include "remote/TcpTransport.h"
#include "remote/TransportError.h"
#include "remote/TransportSettings.h"

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// Fallbacks for a parameter that is missing or not a positive whole number: 30 s between bytes,
// 120 s for a call.
constexpr int kDefaultTimeoutMs = 30000;
constexpr int kDefaultCallTimeoutMs = 120000;
// In KiB; 1000 becomes 1,024,000 bytes in makeTransport().
constexpr int kDefaultBufferKB = 1000;

// Any text that is not a positive int gives the fallback: "", "0", "-5", "abc" and a number too
// large for int all do, while "45000" gives 45000.
int positiveNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

const QString Connection::kDriverName = u"DataSnap"_s;

Connection::Connection() = default;

Connection::~Connection() = default;

void Connection::setParam(const QString &name, const QString &value)
{
    // Keys are stored in lower case, so "HostName" and "hostname" name one entry and a later set
    // replaces the earlier value.
    m_params.insert(name.toLower(), value);
}

QString Connection::param(const QString &name) const
{
    // A parameter never set reads as an empty string.
    return m_params.value(name.toLower());
}

bool Connection::connected() const
{
    // A kept transport counts only while its own isOpen() holds.
    return m_transport && m_transport->isOpen();
}

void Connection::open()
{
    if (connected())
        return;
    // The transport is built and opened in a local first and kept only after open() returned, so a
    // throw leaves m_transport as it was.
    auto transport = makeTransport();
    transport->open();
    m_transport = std::move(transport);
}

void Connection::close()
{
    if (m_transport)
        m_transport->close();
    // Dropping the transport makes transport() throw until the next open.
    m_transport.reset();
}

std::unique_ptr<Command> Connection::createCommand()
{
    // Counts every command ever created here, also those since destroyed.
    ++m_commandsCreated;
    return std::make_unique<Command>(*this);
}

Transport &Connection::transport()
{
    if (!m_transport)
        throw TransportError(
            u"the connection to %1:%2 is not open"_s.arg(param(u"HostName"_s), param(u"Port"_s)));
    return *m_transport;
}

std::unique_ptr<Transport> Connection::makeTransport() const
{
    const QString host = param(u"HostName"_s);
    const QString where = u"%1:%2"_s.arg(host, param(u"Port"_s));
    // An exact, case-sensitive comparison with "DataSnap".
    if (m_driverName != kDriverName)
        throw TransportError(u"the connection to %1 names the driver \"%2\"; only \"%3\" is known"_s.arg(
            where, m_driverName, kDriverName));
    const QString filters = param(u"Filters"_s).trimmed();
    // Both an empty value and "{}" mean no filters.
    if (!filters.isEmpty() && filters != u"{}"_s)
        throw TransportError(
            u"the connection to %1 asks for transport filters (%2), which are not supported"_s.arg(where,
                                                                                                   filters));
    bool portOk = false;
    const uint port = param(u"Port"_s).toUInt(&portOk);
    // "8080" passes; "", "0", "x" and "70000" are refused before any socket is made.
    if (!portOk || port == 0 || port > 65535)
        throw TransportError(u"cannot connect to %1: the port \"%2\" is no number from 1 to 65535"_s.arg(
            where, param(u"Port"_s)));
    // The KiB count is widened to qint64 before the multiply by 1024, so a large value cannot
    // overflow int.
    TransportSettings settings{host,
                               quint16(port),
                               param(u"DatasnapContext"_s),
                               qint64(positiveNumber(param(u"BufferKBSize"_s), kDefaultBufferKB)) * 1024,
                               positiveNumber(param(u"CommunicationTimeout"_s), kDefaultTimeoutMs),
                               positiveNumber(param(u"CallTimeout"_s), kDefaultCallTimeoutMs),
                               param(u"DSAuthUser"_s),
                               param(u"DSAuthPassword"_s)};
    // Lowered so "TCP/IP" and "HTTP" match too; the error shows the value as it was given.
    const QString protocol = param(u"CommunicationProtocol"_s).toLower();
    if (protocol == u"tcp/ip"_s)
        return std::make_unique<TcpTransport>(settings);
    if (protocol == u"http"_s)
        return std::make_unique<HttpTransport>(settings);
    throw TransportError(
        u"the connection to %1 names the communication protocol \"%2\"; \"tcp/ip\" and \"http\" are known"_s
            .arg(where, param(u"CommunicationProtocol"_s)));
}

} // namespace remote
