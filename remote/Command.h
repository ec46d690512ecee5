#pragma once

#include "remote/Parameter.h"
#include "remote/ParameterDef.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace remote {

class Connection;

// A server-method command of a connection: type "DataSnap.ServerMethod", text "Class.Method",
// prepared once with the method's parameters and executed as often as needed. Our protocol carries
// no parameter descriptions, so preparing takes them from the caller.
class Command
{
public:
    static const QString kServerMethodType;

    explicit Command(Connection &connection);
    ~Command();
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    void setCommandType(const QString &type) { m_type = type; }
    const QString &commandType() const { return m_type; }
    void setText(const QString &text) { m_text = text; }
    const QString &text() const { return m_text; }

    // Checks the type and the text and creates the parameters by position.
    void prepare(const QList<ParameterDef> &parameters);
    bool isPrepared() const { return m_prepared; }
    Parameter &parameter(int position);

    // Sends the inputs, waits for the answer and reads the in-out values and the result back.
    void executeUpdate();
    int executions() const { return m_executions; }

private:
    Connection &m_connection;
    QString m_type;
    QString m_text;
    QString m_className;
    QString m_methodName;
    bool m_prepared = false;
    std::vector<std::unique_ptr<Parameter>> m_parameters;
    int m_executions = 0;
};

} // namespace remote
