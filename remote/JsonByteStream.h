#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <memory>

namespace remote {

// A stream result in its JSON form, {"result":[[b0,b1,...]]}, decoded as it is read: memory stays
// bounded whatever the stream's length. A read gives -1 at the first thing that is not this form
// (an element that is no byte, a second value, bytes after the end) or when the source fails.
class JsonByteStream : public QIODevice
{
    Q_OBJECT
public:
    // source is the answer's body from its first byte.
    JsonByteStream(std::unique_ptr<QIODevice> source, QString method);
    ~JsonByteStream() override;

    // Whether an answer that begins with these bytes is in this form: {"result":[[ with any
    // whitespace between.
    static bool startsByteArrayAnswer(QByteArrayView prefix);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_state == State::Done; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    enum class State
    {
        Prefix,
        Element,
        AfterElement,
        Tail,
        Done,
        Failed
    };

    bool fill();
    qint64 fail(const QString &reason);

    std::unique_ptr<QIODevice> m_source;
    QString m_method;
    State m_state = State::Prefix;
    QByteArray m_input;
    qsizetype m_at = 0;
    int m_tokens = 0; // of the prefix or the tail, matched so far
    int m_value = -1; // digits of the current element so far, -1 before its first
    int m_digits = 0;
    qint64 m_decoded = 0;
    bool m_sourceEnded = false;
};

} // namespace remote
