/*
 * A command is bound to one connection. Its type and text are set first, then prepare() checks
 * both and builds positional Parameter objects; parameter() and executeUpdate() throw until that
 * has succeeded. executeUpdate sends all non-result values in order as one request through the
 * connection's transport, then hands the reply's values back in order to the in-out and result
 * parameters.
 */
#include "remote/Command.h"

#include "remote/CommandError.h"
#include "remote/Connection.h"
#include "remote/TransportError.h"

using namespace Qt::StringLiterals;

namespace remote {

const QString Command::kServerMethodType = u"DataSnap.ServerMethod"_s;

Command::Command(Connection &connection) : m_connection(connection) {}

Command::~Command() = default;

void Command::prepare(const QList<ParameterDef> &parameters)
{
    // Only the server-method type can be prepared; any other type throws before the text is looked
    // at.
    if (m_type != kServerMethodType)
        throw CommandError(u"a command of type \"%1\" cannot be prepared; only \"%2\" is known"_s.arg(
            m_type, kServerMethodType));
    const qsizetype dot = m_text.indexOf(u'.');
    // The text needs exactly one full stop that is neither first nor last. "A.B" passes, while
    // ".B", "A.", "A.B.C" and "AB" throw.
    if (dot <= 0 || dot == m_text.size() - 1 || m_text.indexOf(u'.', dot + 1) >= 0)
        throw CommandError(u"the command text \"%1\" does not name Class.Method"_s.arg(m_text));
    m_className = m_text.left(dot);
    m_methodName = m_text.mid(dot + 1);
    // Re-preparing destroys the previous Parameter objects and rebuilds them from the new list.
    m_parameters.clear();
    for (qsizetype i = 0; i < parameters.size(); ++i)
        m_parameters.push_back(std::make_unique<Parameter>(parameters[i], int(i)));
    m_prepared = true;
}

Parameter &Command::parameter(int position)
{
    if (!m_prepared)
        throw CommandError(u"%1 is not prepared"_s.arg(m_text));
    // Valid positions run from 0 to one less than the number of definitions given to prepare.
    if (position < 0 || size_t(position) >= m_parameters.size())
        throw CommandError(u"%1 has no parameter %2"_s.arg(m_text).arg(position));
    return *m_parameters[size_t(position)];
}

void Command::executeUpdate()
{
    if (!m_prepared)
        throw CommandError(u"%1 is not prepared"_s.arg(m_text));
    Request request{m_className, m_methodName, {}};
    QList<QIODevice *> streams;
    QList<Parameter *> readBack;
    for (const auto &parameter : m_parameters) {
        // Input and InOut values are sent in definition order. Streams they contribute are
        // gathered in streams to travel beside the request.
        if (parameter->def().direction != Direction::Result)
            request.inputs.append(parameter->wireValue(streams));
        if (parameter->def().direction != Direction::Input)
            readBack.append(parameter.get());
    }
    // Set only when exactly one value comes back and it is a stream. GetFile's {Text, Integer,
    // StreamResult} gives true, while a put with nothing read back gives false.
    request.streamResult = readBack.size() == 1 && readBack[0]->def().type == DataType::Stream;
    // Counted before the call, so a call that throws is still counted.
    ++m_executions;
    Reply reply = m_connection.transport().call(request, streams);
    // Checked before any parameter receives a value, so a mismatched reply leaves all parameters
    // unchanged.
    if (reply.values.size() != readBack.size())
        throw CommandError(
            u"%1 answered %2 values where it has %3 in-out parameters and results"_s.arg(m_text)
                .arg(reply.values.size())
                .arg(readBack.size()));
    for (qsizetype i = 0; i < readBack.size(); ++i)
        readBack[i]->receive(reply.values[i], reply.stream, m_text);
}

} // namespace remote
