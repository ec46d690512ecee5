#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace remote {

// The stream of an answer that travels after the answer itself (TCP frames, or the raw body of an
// HTTP answer); index counts the streams of one answer from 0.
struct StreamRef
{
    int index = 0;
    friend bool operator==(const StreamRef &, const StreamRef &) = default;
};

// One value of an answer as it came over the wire: null, a text, a whole number, a stream given
// inline as its bytes, or a stream that follows the answer. The command checks it against the
// type it expects at that position.
using Value = std::variant<std::monostate, QString, qint64, QByteArray, StreamRef>;

} // namespace remote
