/*
 * Dispatches a decoded remote request to one of the TServerMethods1 methods over the project store
 * and turns the result into a MethodAnswer. call records the call, checks the class name and the
 * error switch, then hands over to run. run matches the method name and reads its inputs through
 * Inputs, while stream and configurationName bend answers as the fault switches ask. An Error
 * thrown anywhere in run becomes an answer that carries the error text and no values.
 */
#include "tools/norvex-sim/RemoteMethods.h"

#include "platform/core/Error.h"

using namespace Qt::StringLiterals;
using remote::StreamRef;
using remote::Value;

const QString RemoteMethods::kClassName = u"TServerMethods1"_s;

namespace {

using Group = ProjectStore::Group;

// The inputs of one call, read by position as the method's parameters say.
class Inputs
{
public:
    // Checking the count up front puts every later position read in range. Inputs keeps a
    // reference to the request, so it must not outlive it.
    Inputs(const remote::Request &request, int count) : m_request(request)
    {
        // A stream input is the body, counted among the inputs.
        if (request.inputs.size() != count)
            throw Error(u"%1 takes %2 inputs, not %3"_s.arg(request.methodName)
                            .arg(count)
                            .arg(request.inputs.size()));
    }

    QString text(int position) const
    {
        const Value &value = m_request.inputs[position];
        // A null input reads as empty text, so null and "" behave the same; a number given where
        // text is expected is refused rather than converted.
        if (const auto *text = std::get_if<QString>(&value))
            return *text;
        if (std::holds_alternative<std::monostate>(value))
            return {};
        throw Error(u"input %1 of %2 is no text"_s.arg(position).arg(m_request.methodName));
    }

    int integer(int position) const
    {
        const Value &value = m_request.inputs[position];
        // The number must fit in 32 bits: a TCP number 3000000000 is refused, while the HTTP text
        // "42" parses to 42 and "4x" is refused.
        if (const auto *number = std::get_if<qint64>(&value)) {
            if (*number >= std::numeric_limits<qint32>::min() &&
                *number <= std::numeric_limits<qint32>::max())
                return int(*number);
        } else if (const auto *text = std::get_if<QString>(&value)) {
            bool ok = false;
            const int number = text->toInt(&ok);
            if (ok)
                return number;
        }
        throw Error(u"input %1 of %2 is no 32-bit integer"_s.arg(position).arg(m_request.methodName));
    }

private:
    const remote::Request &m_request;
};

QString describe(const remote::Request &request, const QByteArray &body)
{
    QStringList inputs;
    for (const Value &input : request.inputs) {
        if (const auto *text = std::get_if<QString>(&input))
            inputs.append(*text);
        else if (const auto *number = std::get_if<qint64>(&input))
            inputs.append(QString::number(*number));
        else if (std::holds_alternative<StreamRef>(input))
            inputs.append(u"<%1 bytes>"_s.arg(body.size()));
        else
            inputs.append(u"null"_s);
    }
    // With no inputs this leaves a trailing space, as in "GetProjects ", which call trims away.
    return request.methodName + u' ' + inputs.join(u", "_s);
}

} // namespace

MethodAnswer RemoteMethods::call(const remote::Request &request, const QByteArray &body)
{
    // The call is recorded before any check, so refused calls, unknown classes included, still
    // show in calls().
    m_calls.append(describe(request, body).trimmed());
    if (request.className != kClassName)
        return {{}, u"unknown class %1"_s.arg(request.className), {}};
    // The error switch matches the method name exactly and answers before the method runs, so
    // PutFile under this switch stores nothing.
    if (!m_faults.errorMethod.isEmpty() && request.methodName == m_faults.errorMethod)
        return {{}, m_faults.errorText, {}};
    try {
        return run(request, body);
    } catch (const Error &error) {
        return {{}, error.message(), {}};
    }
}

MethodAnswer RemoteMethods::stream(const std::optional<QString> &file) const
{
    // A missing file and the null-streams switch both give one null value. Otherwise the value is
    // stream reference 0, and the file path goes in the answer's third field for the transport to
    // send.
    if (!file || m_faults.nullStreams)
        return {{Value{}}, {}, {}};
    return {{StreamRef{0}}, {}, file};
}

QString RemoteMethods::configurationName(const QString &name) const
{
    return m_faults.configurationName.isEmpty() ? name : m_faults.configurationName;
}

MethodAnswer RemoteMethods::run(const remote::Request &request, const QByteArray &body)
{
    const QString &method = request.methodName;
    // count(n) checks the input count and returns the reader; calling it and dropping the result,
    // as GetProjects does, is only the check.
    const auto count = [&](int n) { return Inputs(request, n); };
    if (method == u"GetProjects"_s) {
        count(0);
        return {{m_store.projects().join(u',')}, {}, {}};
    }
    if (method == u"FileVersion"_s) {
        const Inputs in = count(2);
        return {{qint64(m_store.fileVersion(in.text(0), in.integer(1)))}, {}, {}};
    }
    if (method == u"GetFile"_s) {
        const Inputs in = count(2);
        return stream(m_store.projectFile(in.text(0), in.integer(1)));
    }
    if (method == u"GetServerData"_s) {
        const Inputs in = count(1);
        return {{qint64(m_store.serverDataCount(in.text(0)))}, {}, {}};
    }
    if (method == u"GetServerDataNaamVersie"_s) {
        // Three inputs are required, but only the first two are read.
        const Inputs in = count(3);
        return {{qint64(m_store.serverDataVersion(in.text(0), in.integer(1)))}, {}, {}};
    }
    if (method == u"GetFileServerData"_s) {
        const Inputs in = count(2);
        return stream(m_store.serverDataFile(in.text(0), in.integer(1)));
    }
    if (method == u"PutFile"_s) {
        const Inputs in = count(3);
        m_store.storeProjectFile(in.text(0), in.integer(1), body);
        return {};
    }
    // Each method below exists once per group: with the prefix Touch the names are GetTouch,
    // GetTouchNaamVersie, GetFileTouch and PutFileTouch.
    for (const auto &[prefix, group] :
         {std::pair{u"Mobiel"_s, Group::Mobiel}, std::pair{u"Touch"_s, Group::Touch}}) {
        if (method == u"Get"_s + prefix) {
            const Inputs in = count(1);
            const qint64 real = m_store.configurations(in.text(0), group).size();
            // A count switch of zero or more replaces the real count; -1, the off value, leaves
            // the real count.
            return {{m_faults.configurationCount < 0 ? real : m_faults.configurationCount}, {}, {}};
        }
        if (method == u"Get"_s + prefix + u"NaamVersie"_s) {
            const Inputs in = count(4);
            const QStringList names = m_store.configurations(in.text(0), group);
            const int nr = in.integer(1);
            // nr indexes the group's configuration list, so with two configurations only 0 and 1
            // answer and 2 throws.
            if (nr < 0 || nr >= names.size())
                throw Error(u"project %1 has no %2 configuration %3"_s.arg(in.text(0), prefix).arg(nr));
            return {{configurationName(names[nr]),
                     qint64(m_store.configurationVersion(in.text(0), group, names[nr]))},
                    {},
                    {}};
        }
        if (method == u"GetFile"_s + prefix) {
            const Inputs in = count(3);
            return stream(m_store.configurationFile(in.text(0), group, in.text(1), in.integer(2)));
        }
        if (method == u"PutFile"_s + prefix) {
            const Inputs in = count(4);
            m_store.storeConfigurationFile(in.text(0), group, in.text(1), in.integer(2), body);
            return {};
        }
    }
    throw Error(u"%1 has no method %2"_s.arg(kClassName, method));
}
