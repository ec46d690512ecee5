/*
 * Dispatches the nxproject sub-commands. The constructor fixes the list of commands. run declares
 * every command's options on one parser and parses once. It handles --version, --help and "help"
 * itself, then finds the command named by the first positional argument and runs it with the rest.
 * A UsageError from a command becomes the full usage on the error stream and exit code 2. Any
 * other Error becomes one line and exit code 1.
 */
#include "cli/CommandLine.h"

#include "cli/CheckCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/MonitorCommand.h"
#include "cli/ProjectCommand.h"
#include "cli/ProjectsCommand.h"
#include "cli/PullCommand.h"
#include "cli/PushCommand.h"
#include "cli/ShowCommand.h"
#include "platform/core/ProgramVersion.h"

#include <QCommandLineParser>

#include <algorithm>

using namespace Qt::StringLiterals;

CommandLine::CommandLine(QTextStream &out, QTextStream &err) : m_out(out), m_err(err)
{
    // This order is the order of the commands in the usage text and the order in which their
    // options are declared, so a shared option keeps the description of the first command that has
    // it.
    m_commands.push_back(std::make_unique<ShowCommand>(out, err));
    m_commands.push_back(std::make_unique<CheckCommand>(out, err));
    m_commands.push_back(std::make_unique<ConvertCommand>(out, err));
    m_commands.push_back(std::make_unique<PullCommand>(out, err));
    m_commands.push_back(std::make_unique<PushCommand>(out, err));
    m_commands.push_back(std::make_unique<ProjectCommand>(out, err));
    m_commands.push_back(std::make_unique<ProjectsCommand>(out, err));
    m_commands.push_back(std::make_unique<MonitorCommand>(out, err));
}

CommandLine::~CommandLine() = default;

QString CommandLine::usageText(const Command *only) const
{
    QString text = u"Usage:\n"_s;
    for (const auto &command : m_commands) {
        if (!only || command.get() == only)
            text += command->usage();
    }
    // The lines for help and version belong only to the full usage, not to the usage of a single
    // command.
    if (!only)
        text += u"  nxproject help [COMMAND] | --help | -h\n"
                "      prints this usage, or one command's\n"
                "  nxproject --version\n"
                "      prints the version\n"_s;
    return text;
}

int CommandLine::usage(const QString &problem)
{
    // Every usage error shows the usage of all commands, not only of the command concerned.
    m_err << u"nxproject: "_s << problem << u"\n"_s << usageText(nullptr);
    m_err.flush();
    return 2;
}

int CommandLine::help(const QString &commandName)
{
    const Command *only = nullptr;
    if (!commandName.isEmpty()) {
        only = find(commandName);
        if (!only)
            return usage(u"unknown command '%1'"_s.arg(commandName));
    }
    m_out << usageText(only);
    m_out.flush();
    return 0;
}

Command *CommandLine::find(const QString &name) const
{
    const auto found = std::find_if(m_commands.begin(), m_commands.end(),
                                    [&name](const auto &command) { return command->name() == name; });
    return found == m_commands.end() ? nullptr : found->get();
}

int CommandLine::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Shows, checks and converts project files, and pulls and pushes projects."_s);
    const QCommandLineOption helpOption({u"h"_s, u"help"_s}, u"Prints the usage."_s);
    const QCommandLineOption versionOption(u"version"_s, u"Prints the version."_s);
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    QStringList names;
    // Starts with the built-in names, so a command option whose first name is one of them is never
    // declared a second time.
    QStringList optionNames{u"h"_s, u"help"_s, u"version"_s};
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
    // --version is checked before --help and before any command, so "nxproject show --version"
    // prints the version.
    if (parser.isSet(versionOption)) {
        m_out << u"nxproject %1\n"_s.arg(programVersion());
        m_out.flush();
        return 0;
    }
    // "nxproject --help show", "nxproject help --help show" and "nxproject show --help" all come
    // to help("show"), because the command name is then the first positional argument.
    if (parser.isSet(helpOption)) {
        if (positional.value(0) == u"help"_s)
            positional.removeFirst();
        return help(positional.value(0));
    }
    if (positional.isEmpty())
        return usage(u"no command given"_s);
    const QString name = positional.takeFirst();
    if (name == u"help"_s) {
        // At most one command may follow help. With none, value(0) of the empty list is an empty
        // string, and help prints the full usage.
        if (positional.size() > 1)
            return usage(u"help takes at most one command"_s);
        return help(positional.value(0));
    }
    Command *command = find(name);
    if (!command)
        return usage(u"unknown command '%1'"_s.arg(name));
    try {
        // The command gets only what follows its name. For "nxproject check a.cds --table cdsHAQ"
        // that is ["a.cds"], and the command reads --table from the parser.
        return command->run(parser, positional);
    } catch (const UsageError &e) {
        return usage(e.message());
    } catch (const Error &e) {
        m_err << u"nxproject: "_s << e.message() << u"\n"_s;
        m_err.flush();
        return 1;
    }
}
