#pragma once

#include "remote/Transport.h"
#include "remote/TransportSettings.h"

#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace remote {

// Calls over HTTP in the REST form of the remote-method protocol, which other servers of this
// kind speak too: GET for calls without a stream input, POST with the stream as the raw body for
// calls with one. A stream result comes as the raw body or as a JSON array of byte numbers.
class HttpTransport : public Transport
{
public:
    explicit HttpTransport(TransportSettings settings);
    ~HttpTransport() override;

    // HTTP keeps no session: opening checks that the server takes connections.
    void open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    Reply call(const Request &request, const QList<QIODevice *> &streams) override;
    QString address() const override;

private:
    QUrl url(const Request &request) const;
    void waitForHead(QNetworkReply &reply, const QString &where) const;
    QByteArray readBody(QNetworkReply &reply, const QString &where) const;

    TransportSettings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    bool m_open = false;
};

} // namespace remote
