/*
 * Parses the program's own command line before anything else starts and decides whether the
 * program ends there. handle builds a parser that knows only --help and --version. An unknown
 * option or any positional argument prints an error and the usage to standard error and yields
 * status 2. Help or version prints to standard output and yields 0, and an empty result means the
 * program is to start.
 */
#include "app/ProgramOptions.h"

#include "platform/core/ProgramVersion.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The status for a refused command line, kept apart from the 0 of help and version.
constexpr int kUsageError = 2;

void print(FILE *stream, const QString &text)
{
    // The temporary stream is destroyed at the end of the statement, and its destructor flushes
    // the text to the C stream.
    QTextStream(stream) << text;
}

} // namespace

namespace ProgramOptions {

std::optional<int> handle(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-platform" is one unknown option, not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Print this text and exit."_s);
    const QCommandLineOption version({u"v"_s, u"version"_s}, u"Print the version and exit."_s);
    parser.addOption(help);
    parser.addOption(version);
    // The usage names the program as it was started, so "/usr/bin/nxmessages" gives "nxmessages";
    // an empty list falls back to the fixed name.
    const QString program =
        arguments.isEmpty() ? u"NXSXEServerMessages"_s : QFileInfo(arguments.first()).fileName();
    const QString usage =
        u"Usage: %1 [--help | --version]\n"
        u"Norvex Server Messages: keeps this computer in touch with a Norvex home-automation server from "
        u"the\n"
        u"notification area, and powers it off on the bus telegram chosen in its window. It takes no other\n"
        u"arguments; see nxmessages(1).\n\n"
        u"  -h, --help     Print this text and exit.\n"
        u"  -v, --version  Print the version and exit.\n"_s.arg(program);

    // A wrong command line is checked before --help, so "--help foo" is refused with status 2
    // instead of printing the help.
    if (!parser.parse(arguments)) {
        print(stderr, u"%1: %2\n%3"_s.arg(program, parser.errorText(), usage));
        return kUsageError;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, u"%1: unexpected argument '%2'\n%3"_s.arg(program, parser.positionalArguments().first(),
                                                                usage));
        return kUsageError;
    }
    if (parser.isSet(help)) {
        print(stdout, usage);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, u"NXSXEServerMessages %1\n"_s.arg(programVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace ProgramOptions
