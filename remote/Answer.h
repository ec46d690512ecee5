#pragma once

#include "remote/Value.h"

#include <QList>
#include <QString>

namespace remote {

// A decoded answer: the values of the in-out parameters then the result, or the server's error
// message, or what made the bytes unreadable.
struct Answer
{
    enum class Kind
    {
        Result,
        ServerError,
        Malformed
    };

    Kind kind = Kind::Malformed;
    QList<Value> values;
    QString text; // the server's message, or what is wrong with the bytes

    static Answer result(QList<Value> values) { return {Kind::Result, std::move(values), {}}; }
    static Answer serverError(QString message) { return {Kind::ServerError, {}, std::move(message)}; }
    static Answer malformed(QString what) { return {Kind::Malformed, {}, std::move(what)}; }
};

} // namespace remote
