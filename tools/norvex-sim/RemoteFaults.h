#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// What the simulated server's remote methods do wrong on purpose, for tests and demos.
struct RemoteFaults
{
    QHash<QString, QByteArray> answers; // the JSON answer of a method, as given, over either transport
    QString errorMethod;                // this method answers with an error ("" none)
    QString errorText = QStringLiteral("Simulated failure");
    bool cutOff = false;            // stream answers stop half-way and the connection closes
    int slowBlockMs = 0;            // a pause after every block of a stream answer
    bool nullStreams = false;       // every stream answer is a null stream
    bool byteArrays = false;        // stream answers as JSON arrays of byte numbers
    QString configurationName;      // the name every Get*NaamVersie answers ("" the real one)
    qint64 configurationCount = -1; // the count GetMobiel and GetTouch answer (-1 the real one)
    // The forms other servers of this kind use over HTTP:
    QByteArray rawType = "application/octet-stream"; // content type of raw stream answers ("" none)
    bool sessions = false; // session ids in "Pragma: dssession=..."; an unknown one has expired
    int sessionEpoch = 0;  // raised to expire every session handed out so far
    QString authUser;      // basic authentication with this user name ("" none) and password
    QString authPassword;
    bool jsonInputs = false; // stream inputs only as a JSON byte array, a raw body refused
};
