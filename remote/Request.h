#pragma once

#include "remote/Value.h"

#include <QList>
#include <QString>

namespace remote {

// One remote-method call as it travels: the class and method names and the inputs in order (the
// in-out parameters with the caller's values). A stream input is a StreamRef whose bytes travel
// after the request; a null stream is std::monostate.
struct Request
{
    QString className;
    QString methodName;
    QList<Value> inputs;
    // The answer is one stream and nothing else, which HTTP may send as the raw body.
    bool streamResult = false;

    QString fullName() const { return className + u'.' + methodName; }
    bool carriesStream() const;
};

} // namespace remote
