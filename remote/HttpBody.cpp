/*
 * Reads one HTTP answer body from the transport's socket on demand, following the framing the
 * parsed head chose: a Content-Length count, chunks with their size lines and trailer, or the
 * connection's end. readBody is the only place body bytes leave the socket; peek() stores what it
 * reads in m_lookahead, readData serves that buffer before the socket, and readWhole drains
 * through read(). Every failure goes through fail(), which keeps the first reason and sets
 * m_failed, so each later read gives -1 at once.
 */
#include "remote/HttpBody.h"

#include "remote/SocketWait.h"

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// A chunk-size line (with any extensions) or a trailer line longer than this is no HTTP.
constexpr qsizetype kMaxLineBytes = 4096;
// Hex digits of a chunk size: more would overflow a 64-bit length.
constexpr qsizetype kMaxChunkDigits = 15;

} // namespace

HttpBody::HttpBody(QPointer<QTcpSocket> socket, const HttpResponseHead &head, qint64 limit, QString where,
                   int idleMs)
    : m_socket(std::move(socket)), m_framing(head.framing), m_limit(limit), m_where(std::move(where)),
      m_idleMs(idleMs), m_deadline(idleMs)
{
    // Unbuffered, so QIODevice keeps no copy of its own and m_lookahead is the only buffered data.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    switch (m_framing) {
    case HttpResponseHead::Framing::None:
        // No body at all (1xx, 204, 304): reads give 0 from the start.
        m_complete = true;
        break;
    case HttpResponseHead::Framing::Length:
        m_left = head.length;
        // A Content-Length of 0 is complete before any read.
        m_complete = m_left == 0;
        // Failing here already sets m_failed, so the first read gives -1 without touching the
        // socket.
        if (m_left > m_limit)
            fail(u"the answer announces %1 bytes, more than the %2 an answer may have"_s.arg(m_left).arg(
                m_limit));
        break;
    case HttpResponseHead::Framing::Chunked:
    case HttpResponseHead::Framing::UntilClose:
        break;
    }
}

QByteArray HttpBody::peek(qint64 count)
{
    // Stops at count bytes, at the body's end, on failure, or when a read gives nothing.
    while (m_lookahead.size() < count && !m_complete && !m_failed) {
        char block[4096];
        // Asks only for what is still missing: with count 64 and 10 bytes held it asks for at most
        // 54.
        const qint64 got = readBody(block, std::min<qint64>(sizeof block, count - m_lookahead.size()));
        if (got <= 0)
            break;
        m_lookahead.append(block, got);
    }
    return m_lookahead.left(count);
}

std::optional<QByteArray> HttpBody::readWhole()
{
    QByteArray whole;
    char block[16384];
    for (;;) {
        // read() goes through readData, so peeked bytes come first.
        const qint64 got = read(block, sizeof block);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return whole;
        whole.append(block, got);
    }
}

qint64 HttpBody::readData(char *data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    // Bytes taken by peek() are handed out before any more come from the socket.
    if (!m_lookahead.isEmpty()) {
        const qint64 count = std::min<qint64>(maxSize, m_lookahead.size());
        std::memcpy(data, m_lookahead.constData(), size_t(count));
        m_lookahead.remove(0, count);
        return count;
    }
    return readBody(data, maxSize);
}

qint64 HttpBody::readBody(char *data, qint64 maxSize)
{
    if (m_failed)
        return -1;
    // m_left is 0 at the start of the body and after each chunk, which is when a size line comes
    // next.
    if (m_framing == HttpResponseHead::Framing::Chunked && m_left == 0 && !m_complete) {
        if (!readChunkSize())
            return -1;
    }
    if (m_complete)
        return 0;
    if (!waitForData()) {
        // waitForData returns false without failing only when the socket closed on a body that
        // runs until close; m_failed tells that case from a timeout.
        if (m_framing == HttpResponseHead::Framing::UntilClose && !m_failed) {
            if (m_closeEnds) {
                m_complete = true;
                return 0;
            }
            return fail(u"the server gave no length for its answer and closed the connection, so it cannot "
                        u"be told from an answer cut short"_s);
        }
        return -1;
    }
    qint64 wanted = maxSize;
    // Length and chunked reads stop at the end of the body or chunk, so bytes of the next answer
    // stay on the socket.
    if (m_framing != HttpResponseHead::Framing::UntilClose)
        wanted = std::min(wanted, m_left);
    const qint64 got = m_socket->read(data, wanted);
    // The wait said data was there, so nothing read means a socket error.
    if (got <= 0)
        return fail(u"the connection failed: %1"_s.arg(m_socket->errorString()));
    m_received += got;
    m_deadline.moved(got);
    // Counted after the read: a body of exactly m_limit bytes passes, one byte more fails.
    if (m_received > m_limit)
        return fail(u"the answer is longer than the %1 bytes an answer may have"_s.arg(m_limit));
    if (m_framing == HttpResponseHead::Framing::Length) {
        m_left -= got;
        m_complete = m_left == 0;
    } else if (m_framing == HttpResponseHead::Framing::Chunked) {
        m_left -= got;
        if (m_left == 0) {
            QByteArray end;
            // After a chunk's data comes CRLF, which readLine gives as an empty line; anything
            // else means more data than the size said.
            if (!readLine(end))
                return -1;
            if (!end.isEmpty())
                return fail(u"a chunk of the answer is longer than its size says"_s);
        }
    }
    return got;
}

// Reads the next chunk-size line; after the last chunk, its trailer too.
bool HttpBody::readChunkSize()
{
    QByteArray line;
    if (!readLine(line))
        return false;
    const qsizetype extensions = line.indexOf(';');
    // "1a;name=x" becomes "1a", which is 26 bytes.
    const QByteArray size = (extensions < 0 ? line : line.left(extensions)).trimmed();
    // At most 15 hex digits is 60 bits, which fits qint64.
    bool ok = !size.isEmpty() && size.size() <= kMaxChunkDigits;
    const qint64 length = ok ? size.toLongLong(&ok, 16) : 0;
    // toLongLong accepts a sign, so "-1" parses as -1 and is refused here.
    if (!ok || length < 0) {
        fail(u"a chunk size of the answer is no number it can be (\"%1\")"_s.arg(
            QString::fromLatin1(size.left(40).toHex(' '))));
        return false;
    }
    // Subtracting from the limit instead of adding to m_received cannot overflow.
    if (length > m_limit - m_received) {
        fail(u"a chunk of %1 bytes makes the answer longer than the %2 bytes an answer may have"_s.arg(length)
                 .arg(m_limit));
        return false;
    }
    if (length > 0) {
        m_left = length;
        return true;
    }
    // The last chunk: trailer fields up to an empty line.
    do {
        if (!readLine(line))
            return false;
    } while (!line.isEmpty());
    m_complete = true;
    return true;
}

// One CRLF-ended line of the chunk framing, without its end.
bool HttpBody::readLine(QByteArray &line)
{
    line.clear();
    for (;;) {
        if (!waitForData())
            return false;
        char c = 0;
        // Takes one byte at a time, so nothing after the line's end is consumed.
        while (m_socket->getChar(&c)) {
            if (c == '\n') {
                // A bare LF ends a line too.
                if (line.endsWith('\r'))
                    line.chop(1);
                return true;
            }
            line.append(c);
            if (line.size() > kMaxLineBytes) {
                fail(u"a line of the answer's chunk framing is longer than %1 bytes"_s.arg(kMaxLineBytes));
                return false;
            }
        }
    }
}

bool HttpBody::waitForData()
{
    // Bytes already buffered need no wait.
    if (m_socket && m_socket->bytesAvailable() > 0)
        return true;
    const SocketWait::Outcome outcome = SocketWait::forData(m_socket, m_deadline, m_idleMs);
    if (outcome == SocketWait::Outcome::Ready)
        return true;
    // Not a failure here: readBody decides whether the close ends the body.
    if (outcome == SocketWait::Outcome::Closed && m_framing == HttpResponseHead::Framing::UntilClose)
        return false;
    fail(SocketWait::describe(outcome, m_deadline, m_idleMs));
    return false;
}

qint64 HttpBody::fail(const QString &reason)
{
    // Only the first reason is kept; later failures follow from it.
    if (!m_failed)
        setErrorString(
            u"the answer from %1 broke off after %2 bytes: %3"_s.arg(m_where).arg(m_received).arg(reason));
    m_failed = true;
    return -1;
}

qint64 HttpBody::writeData(const char *, qint64)
{
    return -1;
}

} // namespace remote
