#pragma once

#include "remote/HttpResponseHead.h"
#include "remote/Transport.h"
#include "remote/TransportSettings.h"

#include <QPointer>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace remote {

class HttpBody;

// Calls over HTTP/1.1 in the REST form of the remote-method protocol, which other servers of this
// kind speak too (docs/remote-http.md): GET for calls without a stream input, POST with the stream
// as the body for calls with one. One keep-alive connection carries the calls, with the session id
// the server hands out and the user's sign-in. A stream result comes as the raw body, whatever its
// content type, or in its JSON form; a stream input goes as the raw body or as a JSON byte array,
// whichever the server takes.
class HttpTransport : public Transport
{
public:
    explicit HttpTransport(TransportSettings settings);
    ~HttpTransport() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    Reply call(const Request &request, const QList<QIODevice *> &streams) override;
    QString address() const override;

private:
    enum class InputForm
    {
        Unknown,
        Raw,
        Json
    };
    Reply callInForm(const Request &request, QIODevice *input, InputForm form);
    Reply exchange(const Request &request, QIODevice *input, InputForm form);
    void connectSocket();
    QByteArray requestHead(const Request &request, const QByteArray &path, qint64 bodyLength,
                           InputForm form) const;
    void sendBody(QIODevice &input, InputForm form, const QString &what);
    HttpResponseHead readHead(const QString &what, bool &nothingCame);
    Reply readAnswer(const Request &request, const HttpResponseHead &head, const QString &what);
    [[noreturn]] void refuse(const HttpResponseHead &head, HttpBody &body, const QString &what);

    TransportSettings m_settings;
    std::unique_ptr<QTcpSocket> m_socket;
    bool m_open = false;
    bool m_socketUsed = false;
    bool m_socketReusable = false;
    bool m_requestCut = false; // the server answered before it took the whole request body
    QPointer<HttpBody> m_lastBody;
    std::optional<QByteArray> m_sessionId;
    InputForm m_inputForm = InputForm::Unknown;
};

} // namespace remote
