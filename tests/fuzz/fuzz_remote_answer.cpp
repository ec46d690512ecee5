// libFuzzer target: the answer decoder takes whatever bytes a server sends. It must never crash,
// hang or throw, and a result it accepts must decode again from its own encoding into as many values.
// The TCP greeting check reads the same bytes.
#include "remote/Protocol.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const remote::Answer answer =
        remote::Protocol::decodeAnswer(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (answer.kind == remote::Answer::Kind::Result) {
        const remote::Answer again =
            remote::Protocol::decodeAnswer(remote::Protocol::resultMessage(answer.values));
        if (again.kind != remote::Answer::Kind::Result || again.values.size() != answer.values.size())
            std::abort();
    }
    // The same bytes as the first frame of a TCP connection: a greeting is never longer than its limit.
    const QByteArrayView frame(reinterpret_cast<const char *>(data), qsizetype(size));
    if (remote::Protocol::isGreeting(frame) && frame.size() > remote::Protocol::kMaxGreetingFrame)
        std::abort();
    return 0;
}
