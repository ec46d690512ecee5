/*
 * Holds one typed positional parameter of a command and checks every access against its declared
 * type, throwing CommandError on a mismatch. Before a call, wireValue turns the held value into a
 * Value, putting each stream input into a shared list that the Value points to by index. After a
 * call, receive checks the server's answer against the type and limits before storing it. Stream
 * ownership changes only in setOwnedStream, which frees an owned stream when it is replaced.
 */
#include "remote/Parameter.h"

#include "remote/CommandError.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// A name or a list of names; longer texts from a server are refused rather than shown or stored.
constexpr qsizetype kMaxText = 64 * 1024;

// Used only inside error messages; a type outside the three cases gives an empty name.
QString typeName(DataType type)
{
    switch (type) {
    case DataType::Text:
        return u"text"_s;
    case DataType::Integer:
        return u"integer"_s;
    case DataType::Stream:
        return u"stream"_s;
    }
    return {};
}

// Names the kind of a server value for the mismatch error; anything else, std::monostate included,
// is called null.
QString valueKind(const Value &value)
{
    if (std::holds_alternative<QString>(value))
        return u"a text"_s;
    if (std::holds_alternative<qint64>(value))
        return u"a number"_s;
    if (std::holds_alternative<QByteArray>(value))
        return u"a byte array"_s;
    if (std::holds_alternative<StreamRef>(value))
        return u"a stream"_s;
    return u"null"_s;
}

} // namespace

Parameter::Parameter(ParameterDef def, int position) : m_def(def), m_position(position) {}

Parameter::~Parameter()
{
    // Frees the stream if the parameter owns it.
    setOwnedStream(nullptr, false);
}

// Names the position, both types and the accessor used, so calling setText on integer parameter 2
// reports that parameter 2 is an integer parameter and names setText.
void Parameter::expect(DataType type, const char16_t *use) const
{
    if (m_def.type != type)
        throw CommandError(u"parameter %1 is a %2 parameter, not a %3 one (%4)"_s.arg(m_position)
                               .arg(typeName(m_def.type), typeName(type), QString::fromUtf16(use)));
}

void Parameter::setText(const QString &text)
{
    expect(DataType::Text, u"setText");
    m_text = text;
}

void Parameter::setInteger(qint32 value)
{
    expect(DataType::Integer, u"setInteger");
    m_integer = value;
}

void Parameter::setStream(QIODevice *stream, bool instanceOwner)
{
    expect(DataType::Stream, u"setStream");
    setOwnedStream(stream, instanceOwner);
}

void Parameter::setOwnedStream(QIODevice *stream, bool owned)
{
    // Setting the pointer already held keeps it alive; a null stream is never marked as owned.
    if (m_ownsStream && m_stream != stream)
        delete m_stream;
    m_stream = stream;
    m_ownsStream = owned && stream;
}

QString Parameter::text() const
{
    expect(DataType::Text, u"text");
    return m_text;
}

qint32 Parameter::integer() const
{
    expect(DataType::Integer, u"integer");
    return m_integer;
}

// With instanceOwner the pointer is lent and ownership stays here; without it the parameter
// forgets its stream either way, handing back only one it owned, so a borrowed stream gives an
// empty pointer.
StreamPtr Parameter::stream(bool instanceOwner)
{
    expect(DataType::Stream, u"stream");
    if (instanceOwner)
        return StreamPtr(m_stream, StreamRelease{false});
    QIODevice *stream = m_ownsStream ? m_stream : nullptr;
    m_stream = nullptr;
    m_ownsStream = false;
    return StreamPtr(stream, StreamRelease{true});
}

Value Parameter::wireValue(QList<QIODevice *> &streams) const
{
    switch (m_def.type) {
    case DataType::Text:
        return m_text;
    case DataType::Integer:
        return qint64(m_integer);
    case DataType::Stream:
        // A null stream travels as null and adds nothing to streams.
        if (!m_stream)
            return {};
        // The index refers to this list, so with one stream already in it this parameter sends
        // StreamRef{1}.
        streams.append(m_stream);
        return StreamRef{int(streams.size() - 1)};
    }
    return {};
}

void Parameter::receive(const Value &value, std::unique_ptr<QIODevice> &replyStream, const QString &method)
{
    // Built lazily so the message is only formatted when a value of the wrong kind is thrown.
    const auto mismatch = [&] {
        return CommandError(u"%1 answered %2 for parameter %3, which is a %4"_s.arg(method, valueKind(value))
                                .arg(m_position)
                                .arg(typeName(m_def.type)));
    };
    switch (m_def.type) {
    case DataType::Text:
        if (std::holds_alternative<std::monostate>(value))
            m_text.clear();
        else if (const auto *text = std::get_if<QString>(&value); text && text->size() > kMaxText)
            throw CommandError(
                u"%1 answered a text of %2 characters for parameter %3, more than the %4 a text "
                u"may have"_s.arg(method)
                    .arg(text->size())
                    .arg(m_position)
                    .arg(kMaxText));
        else if (text)
            m_text = *text;
        else
            throw mismatch();
        return;
    case DataType::Integer: {
        const auto *number = std::get_if<qint64>(&value);
        if (!number)
            throw mismatch();
        // A value such as 2147483648 is refused rather than cut to 32 bits.
        if (*number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max())
            throw CommandError(
                u"%1 answered %2 for parameter %3, beyond a 32-bit integer"_s.arg(method).arg(*number).arg(
                    m_position));
        m_integer = qint32(*number);
        return;
    }
    case DataType::Stream:
        if (std::holds_alternative<std::monostate>(value)) {
            setOwnedStream(nullptr, false);
        } else if (const auto *bytes = std::get_if<QByteArray>(&value)) {
            // Bytes that arrive inline become an owned read-only buffer, so callers read them like
            // any other stream.
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(*bytes);
            buffer->open(QIODevice::ReadOnly);
            setOwnedStream(buffer.release(), true);
        } else if (std::holds_alternative<StreamRef>(value) && replyStream) {
            // Releasing empties replyStream, so a second StreamRef in the same answer finds none
            // and is refused as a mismatch.
            setOwnedStream(replyStream.release(), true);
        } else {
            throw mismatch();
        }
        return;
    }
}

} // namespace remote
