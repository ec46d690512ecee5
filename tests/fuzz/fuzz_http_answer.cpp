// libFuzzer target: an HTTP answer as a server could send it. The head parser must never crash or
// hang; a stream in its JSON form, decoded as it comes, must give the very bytes that the whole
// answer's decoder gives whenever it gives any.
#include "remote/HttpResponseHead.h"
#include "remote/JsonByteStream.h"
#include "remote/Protocol.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype headEnd = input.indexOf("\r\n\r\n");
    const QByteArray body = headEnd < 0 ? input : input.mid(headEnd + 4);
    auto head = remote::HttpResponseHead::parse(headEnd < 0 ? input : input.left(headEnd));
    if (const auto *parsed = std::get_if<remote::HttpResponseHead>(&head)) {
        (void)parsed->sessionId();
        (void)parsed->keepAlive();
    }
    if (!remote::JsonByteStream::startsByteArrayAnswer(body.left(64)))
        return 0;
    auto source = std::make_unique<QBuffer>();
    source->setData(body);
    source->open(QIODevice::ReadOnly);
    remote::JsonByteStream stream(std::move(source), QStringLiteral("Fuzz.Method"));
    QByteArray decoded;
    char block[7];
    qint64 got = 0;
    while ((got = stream.read(block, sizeof block)) > 0)
        decoded.append(block, got);
    if (got < 0)
        return 0;
    const remote::Answer whole = remote::Protocol::decodeAnswer(body);
    if (whole.kind != remote::Answer::Kind::Result || whole.values.size() != 1 ||
        std::get_if<QByteArray>(&whole.values[0]) == nullptr ||
        *std::get_if<QByteArray>(&whole.values[0]) != decoded)
        std::abort();
    return 0;
}
