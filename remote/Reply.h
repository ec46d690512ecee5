#pragma once

#include "remote/Value.h"

#include <QIODevice>
#include <QList>

#include <memory>

namespace remote {

// What a transport got back for one call: the values of the answer and, when one of them is a
// StreamRef, the stream it refers to, to be read until its end.
struct Reply
{
    QList<Value> values;
    std::unique_ptr<QIODevice> stream;
};

} // namespace remote
