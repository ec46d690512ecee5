#pragma once

#include <QString>

// What the simulated server's remote methods do wrong on purpose, for tests and demos.
struct RemoteFaults
{
    QString errorMethod; // this method answers with an error ("" none)
    QString errorText = QStringLiteral("Simulated failure");
    bool cutOff = false;            // stream answers stop half-way and the connection closes
    int slowBlockMs = 0;            // a pause after every block of a stream answer
    bool nullStreams = false;       // every stream answer is a null stream
    bool byteArrays = false;        // stream answers as JSON arrays of byte numbers
    QString configurationName;      // the name every Get*NaamVersie answers ("" the real one)
    qint64 configurationCount = -1; // the count GetMobiel and GetTouch answer (-1 the real one)
};
