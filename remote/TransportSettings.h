#pragma once

#include <QString>

namespace remote {

// What a transport needs of the connection's parameters.
struct TransportSettings
{
    QString host;
    quint16 port = 0;
    QString context;        // "datasnap/"
    qint64 bufferBytes = 0; // the most a transfer keeps buffered in either direction
    int idleTimeoutMs = 0;  // a call fails when the server stays silent this long
    int callTimeoutMs = 0;  // and when its answer is not in after this long (CallDeadline)
    // HTTP basic authentication; no user, no sign-in. The password is never part of a message.
    QString user;
    QString password;
};

} // namespace remote
