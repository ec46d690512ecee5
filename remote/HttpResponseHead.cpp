#include "remote/HttpResponseHead.h"

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// Content-Length is at most this many decimal digits, so that it never overflows.
constexpr qsizetype kMaxLengthDigits = 18;
constexpr qsizetype kMaxSessionIdBytes = 256;

// The token must be given in lower case: "keep-alive, Close" splits into parts, one of which
// lowers to "close".
bool hasToken(QByteArrayView value, QByteArrayView token)
{
    for (const QByteArray &part : value.toByteArray().split(',')) {
        if (part.trimmed().toLower() == token)
            return true;
    }
    return false;
}

} // namespace

QByteArray HttpResponseHead::field(QByteArrayView name) const
{
    // Names are stored in lower case, so name must be lower case to match.
    for (const auto &[key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

bool HttpResponseHead::keepAlive() const
{
    // Without a Connection field the answer counts as keep-alive.
    return !hasToken(field("connection"), "close");
}

std::optional<QByteArray> HttpResponseHead::sessionId() const
{
    for (const auto &[key, value] : fields) {
        if (key != "pragma")
            continue;
        for (const QByteArray &part : value.split(',')) {
            const QByteArray item = part.trimmed();
            if (item.toLower().startsWith("dssession=")) {
                // sizeof counts the closing NUL, so minus 1 is the prefix's 10 characters:
                // "DSSession=abc" gives "abc".
                const QByteArray id = item.mid(int(sizeof "dssession=") - 1).trimmed();
                // It goes back in a header of ours: printable ASCII only, and of a sane length.
                const bool printable =
                    std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < '\x7f'; });
                if (!id.isEmpty() && id.size() <= kMaxSessionIdBytes && printable)
                    return id;
            }
        }
    }
    return std::nullopt;
}

std::variant<HttpResponseHead, QString> HttpResponseHead::parse(QByteArrayView head)
{
    // Splitting on LF and dropping a trailing CR takes both CRLF and bare-LF heads.
    QList<QByteArray> lines = head.toByteArray().split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QByteArray statusLine = lines.value(0);
    // For "HTTP/1.1 200 OK", index 8 is the space, mid(9, 3) is "200" and the reason starts at
    // index 13.
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ')
        return u"the answer does not start with an HTTP/1.x status line"_s;
    bool ok = false;
    HttpResponseHead result;
    result.status = statusLine.mid(9, 3).toInt(&ok);
    if (!ok || result.status < 100 || result.status > 999)
        return u"the answer's status line has no status code"_s;
    result.reason = statusLine.mid(13).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A line with no colon or one that starts with a colon has no field name and is refused.
        if (colon <= 0)
            return u"the answer's head has a line that is no header field"_s;
        result.fields.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    // A bodiless status wins over any field, chunked wins over Content-Length, and with neither
    // the framing stays UntilClose.
    if (result.status < 200 || result.status == 204 || result.status == 304) {
        result.framing = Framing::None;
    } else if (hasToken(result.field("transfer-encoding"), "chunked")) {
        result.framing = Framing::Chunked;
    } else if (const QByteArray length = result.field("content-length"); !length.isEmpty()) {
        const bool digits =
            std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Only plain digits, at most 18 of them, stay below the largest qint64, so toLongLong
        // cannot overflow.
        if (!digits || length.size() > kMaxLengthDigits)
            return u"the answer's Content-Length \"%1\" is no length"_s.arg(
                QString::fromLatin1(length.left(40)));
        result.framing = Framing::Length;
        result.length = length.toLongLong();
    }
    return result;
}

} // namespace remote
