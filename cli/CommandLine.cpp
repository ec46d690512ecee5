#include "cli/CommandLine.h"

#include "cli/CheckCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/MonitorCommand.h"
#include "cli/ProjectCommand.h"
#include "cli/PullCommand.h"
#include "cli/PushCommand.h"
#include "cli/ShowCommand.h"

#include <QCommandLineParser>

#include <algorithm>

using namespace Qt::StringLiterals;

CommandLine::CommandLine(QTextStream &out, QTextStream &err) : m_out(out), m_err(err)
{
    m_commands.push_back(std::make_unique<ShowCommand>(out, err));
    m_commands.push_back(std::make_unique<CheckCommand>(out, err));
    m_commands.push_back(std::make_unique<ConvertCommand>(out, err));
    m_commands.push_back(std::make_unique<PullCommand>(out, err));
    m_commands.push_back(std::make_unique<PushCommand>(out, err));
    m_commands.push_back(std::make_unique<ProjectCommand>(out, err));
    m_commands.push_back(std::make_unique<MonitorCommand>(out, err));
}

CommandLine::~CommandLine() = default;

int CommandLine::usage(const QString &problem)
{
    m_err << u"nxproject: "_s << problem << u"\nUsage:\n"_s;
    for (const auto &command : m_commands)
        m_err << command->usage();
    m_err.flush();
    return 2;
}

int CommandLine::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Shows, checks and converts project files, and pulls and pushes projects."_s);
    QStringList names;
    QStringList optionNames;
    for (const auto &command : m_commands) {
        names.append(command->name());
        // Commands share options of the same name (--table, --json, --http, ...); the first one declares it.
        for (const QCommandLineOption &option : command->options()) {
            if (optionNames.contains(option.names().first()))
                continue;
            optionNames += option.names();
            parser.addOption(option);
        }
    }
    parser.addPositionalArgument(u"command"_s, names.join(u", "_s));
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usage(u"no command given"_s);
    const QString name = positional.takeFirst();
    const auto found = std::find_if(m_commands.begin(), m_commands.end(),
                                    [&name](const auto &command) { return command->name() == name; });
    if (found == m_commands.end())
        return usage(u"unknown command '%1'"_s.arg(name));
    try {
        return (*found)->run(parser, positional);
    } catch (const UsageError &e) {
        return usage(e.message());
    } catch (const Error &e) {
        m_err << u"nxproject: "_s << e.message() << u"\n"_s;
        m_err.flush();
        return 1;
    }
}
