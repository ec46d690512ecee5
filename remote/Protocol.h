#pragma once

#include "remote/Answer.h"
#include "remote/Request.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <variant>

namespace remote {

// The remote-method protocol in one place, for the client and for the simulated server alike:
//  - HTTP (REST): GET <context>rest/<Class>/<Method>/<input 0>/<input 1>/... with each input
//    percent-encoded as UTF-8; a call with a stream input is a POST to .../<Class>/%22<Method>%22/...
//    with the stream as the raw body;
//  - TCP: {"execute":{"<Class>.<Method>":[inputs]}} in frames of a 4-byte big-endian length, the
//    bytes of each stream in data frames after it, ended by an empty frame (docs/remote-tcp.md);
//  - answers, both transports: {"result":[in-out values..., result]} or {"error":"message"}.
// Every function here is pure: bytes in, bytes or a decoded value out.
class Protocol
{
public:
    static constexpr qsizetype kFrameHeaderSize = 4;
    // A JSON frame larger than this is refused before it is read; data frames may be any length.
    static constexpr quint32 kMaxMessageFrame = 256u * 1024 * 1024;

    // The request path of a call over HTTP; context is the server's context ("datasnap/").
    static QByteArray restPath(const QString &context, const Request &request);
    // The call a request path names: every input a text, and a stream input (the body) last when
    // the method name is quoted. An error text when the path is no call in this context.
    static std::variant<Request, QString> parseRestPath(QByteArrayView path, const QString &context);

    static QByteArray executeMessage(const Request &request);
    static std::variant<Request, QString> parseExecuteMessage(QByteArrayView json);

    static QByteArray resultMessage(const QList<Value> &values);
    static QByteArray errorMessage(const QString &message);
    // Decodes an answer of either transport; never throws, whatever the bytes.
    static Answer decodeAnswer(QByteArrayView json);

    static QByteArray frameHeader(quint32 length);
    // The length a frame header announces; header holds at least kFrameHeaderSize bytes.
    static quint32 frameLength(QByteArrayView header);

    // The first frame each side sends on a new TCP connection, so that a client finds out at once
    // whether the peer speaks this format at all. It ends in an empty line: to an HTTP server it is a
    // whole (if malformed) request, which it answers at once instead of waiting for more.
    static QByteArray greetingFrame();
    // A greeting frame is never longer than this; a longer announced length is no greeting.
    static constexpr quint32 kMaxGreetingFrame = 256;
    static bool isGreeting(QByteArrayView content);
};

} // namespace remote
