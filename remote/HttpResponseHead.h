#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace remote {

// The status line and header fields of an HTTP/1.x answer, and how its body is delimited.
struct HttpResponseHead
{
    enum class Framing
    {
        None,      // no body (1xx, 204, 304)
        Length,    // Content-Length bytes
        Chunked,   // chunks up to the last, empty one
        UntilClose // the connection's end, which cannot be told from a cut-off transfer
    };

    int status = 0;
    QByteArray reason;
    QList<std::pair<QByteArray, QByteArray>> fields; // names in lower case
    Framing framing = Framing::UntilClose;
    qint64 length = -1;

    // The value of the first field of that (lower-case) name, empty when there is none.
    QByteArray field(QByteArrayView name) const;
    bool keepAlive() const;
    // The session id of a "Pragma: dssession=ID[,dssessionexpires=MS]" field.
    std::optional<QByteArray> sessionId() const;

    // Parses the head without its closing blank line; an error text when it is no HTTP head.
    static std::variant<HttpResponseHead, QString> parse(QByteArrayView head);
};

} // namespace remote
