#pragma once

#include "tools/norvex-sim/MethodAnswer.h"
#include "tools/norvex-sim/ProjectStore.h"
#include "tools/norvex-sim/RemoteFaults.h"

#include "remote/Request.h"

#include <QByteArray>
#include <QStringList>

// The fifteen methods of TServerMethods1 over a project store. Inputs come as texts (HTTP) or as
// texts and numbers (TCP); a stream input is the request's body.
class RemoteMethods
{
public:
    static const QString kClassName;

    explicit RemoteMethods(ProjectStore &store) : m_store(store) {}

    RemoteFaults &faults() { return m_faults; }
    const RemoteFaults &faults() const { return m_faults; }

    MethodAnswer call(const remote::Request &request, const QByteArray &body);
    // Every call so far as "Method input, input, ...", a stream input as "<n bytes>".
    const QStringList &calls() const { return m_calls; }

private:
    MethodAnswer run(const remote::Request &request, const QByteArray &body);
    MethodAnswer stream(const std::optional<QString> &file) const;
    QString configurationName(const QString &name) const;

    ProjectStore &m_store;
    RemoteFaults m_faults;
    QStringList m_calls;
};
