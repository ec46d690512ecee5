#pragma once

#include "project/sync/ServerConnection.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

// The options of the commands that talk to the server (pull, push, projects): "--http" and
// "--settings FILE". They set up the connection from nxs.ini (beside the program, or the user's
// when installed, unless --settings names another), over TCP unless --http.
class ServerOptions
{
public:
    static QList<QCommandLineOption> options();
    // The nxs.ini the options name, or the program's own.
    static QString settingsFile(const QCommandLineParser &parser);
    // Applies nxs.ini to the connection, closed. A --settings file that does not exist is an Error
    // of one line.
    static void configure(projectsync::ServerConnection &server, const QCommandLineParser &parser);
    // "host:port (protocol)" of the configured connection, for messages.
    static QString address(const projectsync::ServerConnection &server);
};
