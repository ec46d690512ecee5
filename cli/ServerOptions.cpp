/*
 * Supplies the two server options and turns them into a configured ServerConnection. settingsFile
 * picks the nxs.ini, configure applies it to the connection, and address renders the result for
 * messages.
 */
#include "cli/ServerOptions.h"

#include "platform/core/AppLocations.h"
#include "platform/core/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QList<QCommandLineOption> ServerOptions::options()
{
    return {
        {u"http"_s, u"pull, push, projects: talk HTTP (REST) instead of TCP."_s},
        {u"settings"_s,
         u"pull, push, projects: the nxs.ini to read (default: beside nxproject, or in the user's settings folder when installed)."_s,
         u"file"_s}};
}

QString ServerOptions::settingsFile(const QCommandLineParser &parser)
{
    // A portable copy keeps nxs.ini beside itself; an installed one in the user's folders.
    return parser.isSet(u"settings"_s) ? parser.value(u"settings"_s)
                                       : AppLocations::forProgram(QCoreApplication::applicationDirPath(),
                                                                  QStringLiteral(NX_INSTALL_BINDIR))
                                             .configFile(projectsync::ServerConnection::kSettingsFileName);
}

void ServerOptions::configure(projectsync::ServerConnection &server, const QCommandLineParser &parser)
{
    const QString settings = settingsFile(parser);
    // Only a file named with --settings is checked here; the default path is passed to
    // ConnectToDataSnap without this check.
    if (parser.isSet(u"settings"_s) && !QFileInfo(settings).isFile())
        throw Error(u"the settings file %1 does not exist"_s.arg(settings));
    // The TCP flag is true unless --http is set, so TCP is the default transport.
    server.ConnectToDataSnap(settings, !parser.isSet(u"http"_s), false);
}

QString ServerOptions::address(const projectsync::ServerConnection &server)
{
    const remote::Connection &connection = server.SQLConnection1;
    // Reads the parameters back from the connection itself, so the text shows what configure set
    // rather than the raw options.
    return u"%1:%2 (%3)"_s.arg(connection.param(u"HostName"_s), connection.param(u"Port"_s),
                               connection.param(u"CommunicationProtocol"_s));
}
