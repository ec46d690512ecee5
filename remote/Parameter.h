#pragma once

#include "remote/ParameterDef.h"
#include "remote/StreamPtr.h"
#include "remote/Value.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace remote {

// One positional parameter of a command: its type and direction, and the value set before a call
// or read back after it. A stream is held with the instance-ownership flag: owned streams are
// freed by the parameter when it gets a new value or dies.
class Parameter
{
public:
    explicit Parameter(ParameterDef def, int position);
    ~Parameter();
    Parameter(const Parameter &) = delete;
    Parameter &operator=(const Parameter &) = delete;

    const ParameterDef &def() const { return m_def; }

    void setText(const QString &text);
    void setInteger(qint32 value);
    // A null stream is allowed; with instanceOwner the parameter takes the stream over.
    void setStream(QIODevice *stream, bool instanceOwner);

    QString text() const;
    qint32 integer() const;
    // With instanceOwner the parameter keeps the stream (freed at the next call or with the
    // command); without, the caller gets it to own. Empty for a null stream.
    StreamPtr stream(bool instanceOwner);

    // What travels for this parameter; a stream input adds its device to streams.
    Value wireValue(QList<QIODevice *> &streams) const;
    // Takes the value read back for this parameter; a StreamRef takes the reply's stream.
    void receive(const Value &value, std::unique_ptr<QIODevice> &replyStream, const QString &method);

private:
    void expect(DataType type, const char16_t *use) const;
    void setOwnedStream(QIODevice *stream, bool owned);

    ParameterDef m_def;
    int m_position;
    QString m_text;
    qint32 m_integer = 0;
    QIODevice *m_stream = nullptr;
    bool m_ownsStream = false;
};

} // namespace remote
