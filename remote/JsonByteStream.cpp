/*
 * Decodes a JSON-wrapped byte stream as it is read, with the wrapper's tokens, the byte elements
 * and the trailing whitespace handled by one state machine in readData. The source is read in
 * fixed blocks by fill(), which also drops bytes already consumed, so the decoded length never
 * grows the buffer. Any error goes through fail(), which records the first reason and leaves the
 * device in Failed, where every later read gives -1.
 */
#include "remote/JsonByteStream.h"

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// Size of each read from the source; m_input holds at most one block plus an unconsumed partial
// token.
constexpr qint64 kInputBlock = 64 * 1024;
// Matched one after another, with whitespace allowed before each, so "{ \"result\" : [ [" passes
// just as "{\"result\":[[" does.
const QByteArrayView kPrefix[] = {"{", "\"result\"", ":", "[", "["};
const QByteArrayView kTail[] = {"]", "}"};

// The four whitespace characters JSON allows between tokens.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

JsonByteStream::JsonByteStream(std::unique_ptr<QIODevice> source, QString method)
    : m_source(std::move(source)), m_method(std::move(method))
{
    // Unbuffered makes every read reach readData, so QIODevice keeps no decoded copy of its own.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

JsonByteStream::~JsonByteStream() = default;

// Each token must follow in order after optional whitespace; a prefix that stops before the second
// "[" gives false, as "{\"result\":[1" does.
bool JsonByteStream::startsByteArrayAnswer(QByteArrayView prefix)
{
    qsizetype at = 0;
    for (const QByteArrayView token : kPrefix) {
        while (at < prefix.size() && isSpace(prefix[at]))
            ++at;
        if (!prefix.sliced(at).startsWith(token))
            return false;
        at += token.size();
    }
    return true;
}

// More input, false at the source's end (or failure, which fail() has then reported).
bool JsonByteStream::fill()
{
    // Dropping the consumed bytes first keeps m_input bounded however long the stream is.
    if (m_at > 0) {
        m_input.remove(0, m_at);
        m_at = 0;
    }
    if (m_sourceEnded)
        return false;
    const qsizetype had = m_input.size();
    m_input.resize(had + kInputBlock);
    // Reads straight into the grown tail, then shrinks to what arrived; a negative count adds
    // nothing.
    const qint64 got = m_source->read(m_input.data() + had, kInputBlock);
    m_input.resize(had + std::max<qint64>(got, 0));
    if (got < 0) {
        fail(m_source->errorString());
        return false;
    }
    if (got == 0)
        m_sourceEnded = true;
    return got > 0;
}

// Fills data with decoded bytes until maxSize, the end or an error, advancing m_at over the input
// and switching m_state as each part of the form is passed.
qint64 JsonByteStream::readData(char *data, qint64 maxSize)
{
    qint64 out = 0;
    while (out < maxSize) {
        if (m_state == State::Done || m_state == State::Failed)
            break;
        if (m_at >= m_input.size() && !fill()) {
            if (m_state == State::Failed)
                return -1;
            if (m_state != State::Done)
                return fail(u"the stream's JSON form ends before its closing brackets"_s);
            break;
        }
        const char c = m_input[m_at];
        switch (m_state) {
        case State::Prefix:
        case State::Tail: {
            if (isSpace(c)) {
                ++m_at;
                break;
            }
            const bool prefix = m_state == State::Prefix;
            const QByteArrayView token = prefix ? kPrefix[m_tokens] : kTail[m_tokens];
            // A token may straddle the end of a block, such as "\"result\"" split after four
            // bytes, so one more fill is tried before calling the input short.
            if (m_input.size() - m_at < token.size()) {
                if (!fill() && m_state == State::Failed)
                    return -1;
                if (m_input.size() - m_at < token.size())
                    return fail(u"the stream's JSON form ends early"_s);
                break;
            }
            if (!QByteArrayView(m_input).sliced(m_at).startsWith(token)) {
                return fail(prefix ? u"the answer is not in the form {\"result\":[[bytes]]}"_s
                                   : u"the answer holds more than the stream, or is not closed by ]}"_s);
            }
            m_at += token.size();
            ++m_tokens;
            // With the whole prefix matched, m_tokens restarts at zero so the tail can count its
            // own tokens.
            if (prefix && m_tokens == int(std::size(kPrefix))) {
                m_state = State::Element;
                m_tokens = 0;
            } else if (!prefix && m_tokens == int(std::size(kTail))) {
                m_state = State::Done;
                // Nothing but whitespace may follow.
                for (;;) {
                    while (m_at < m_input.size() && isSpace(m_input[m_at]))
                        ++m_at;
                    if (m_at < m_input.size())
                        return fail(u"bytes follow the end of the answer"_s);
                    if (!fill())
                        break;
                }
                if (m_state == State::Failed)
                    return -1;
            }
            break;
        }
        case State::Element:
            // For "255" m_value goes -1, 2, 25, 255; a fourth digit or a value above 255 fails, as
            // does any digit after a leading 0.
            if (c >= '0' && c <= '9') {
                // JSON writes no leading zeros.
                if (m_value == 0)
                    return fail(u"element %1 of the stream is no byte (0..255)"_s.arg(m_decoded));
                m_value = (m_value < 0 ? 0 : m_value) * 10 + (c - '0');
                ++m_at;
                if (++m_digits > 3 || m_value > 255)
                    return fail(u"element %1 of the stream is no byte (0..255)"_s.arg(m_decoded));
            } else if (m_value >= 0 && (c == ',' || c == ']' || isSpace(c))) {
                data[out++] = char(m_value);
                ++m_decoded;
                m_value = -1;
                m_digits = 0;
                m_state = State::AfterElement;
            } else if (isSpace(c)) {
                ++m_at;
            } else if (c == ']' && m_decoded == 0) {
                ++m_at;
                m_state = State::Tail;
            } else {
                return fail(u"element %1 of the stream is no byte (0..255)"_s.arg(m_decoded));
            }
            break;
        case State::AfterElement:
            if (isSpace(c)) {
                ++m_at;
            } else if (c == ',') {
                ++m_at;
                m_state = State::Element;
            } else if (c == ']') {
                ++m_at;
                m_state = State::Tail;
            } else {
                return fail(u"the stream's elements are not separated by commas"_s);
            }
            break;
        case State::Done:
        case State::Failed:
            break;
        }
    }
    return out;
}

// Only the first reason becomes the error string; the -1 lets callers write "return fail(...)".
qint64 JsonByteStream::fail(const QString &reason)
{
    if (m_state != State::Failed)
        setErrorString(u"%1 answered a stream that cannot be read: %2"_s.arg(m_method, reason));
    m_state = State::Failed;
    return -1;
}

// The device is opened read-only, so writing is refused.
qint64 JsonByteStream::writeData(const char *, qint64)
{
    return -1;
}

} // namespace remote
