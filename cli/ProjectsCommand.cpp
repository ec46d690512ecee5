/*
 * Runs the server's GetProjects once, over a connection set up from the server options, and prints
 * the returned text with control characters escaped.
 */
#include "cli/ProjectsCommand.h"

#include "cli/ServerOptions.h"
#include "cli/TerminalText.h"

#include "project/sync/ConnectionCloser.h"
#include "project/sync/TServerMethods1Client.h"

using namespace Qt::StringLiterals;

QString ProjectsCommand::name() const
{
    return u"projects"_s;
}

QString ProjectsCommand::usage() const
{
    return u"  nxproject projects [--http] [--settings FILE]\n"
           "      prints the list of projects that the server gives, as it comes\n"_s;
}

QList<QCommandLineOption> ProjectsCommand::options() const
{
    return ServerOptions::options();
}

int ProjectsCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    if (!arguments.isEmpty())
        throw UsageError(u"projects takes no arguments"_s);
    projectsync::ServerConnection server;
    ServerOptions::configure(server, parser);
    QString list;
    try {
        const projectsync::ConnectionCloser closer(server.SQLConnection1);
        server.SQLConnection1.open();
        projectsync::TServerMethods1Client proxy(&server.SQLConnection1, false);
        list = proxy.GetProjects();
    } catch (const Error &error) {
        throw Error(TerminalText::escaped(
            u"projects with %1 failed: %2"_s.arg(ServerOptions::address(server), error.message())));
    }
    // Line breaks are kept so that a list of several lines prints as lines.
    m_out << TerminalText::escaped(list, TerminalText::LineBreaks::Keep);
    // A list that already ends in a line break gets no second one; an empty list prints as one
    // empty line.
    if (!list.endsWith(u'\n'))
        m_out << u'\n';
    m_out.flush();
    return 0;
}
