#pragma once

#include <QIODevice>

#include <memory>

namespace remote {

// Frees a stream only when the holder owns it: with the instance-ownership flag on, the command's
// parameter keeps the stream and frees it itself.
struct StreamRelease
{
    bool owned = true;
    void operator()(QIODevice *stream) const
    {
        if (owned)
            delete stream;
    }
};

// A stream received from a call; empty for a null stream.
using StreamPtr = std::unique_ptr<QIODevice, StreamRelease>;

} // namespace remote
