/*
 * Rewrites a data packet file in the chosen text encoding. The whole packet is read through
 * DataPacketReader and written to the output file through DataPacketWriter in the format picked by
 * --encoding.
 */
#include "cli/ConvertCommand.h"

#include "tables/datapacket/DataPacketReader.h"
#include "tables/datapacket/DataPacketWriter.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

QString ConvertCommand::name() const
{
    return u"convert"_s;
}

QString ConvertCommand::usage() const
{
    return u"  nxproject convert FILE --encoding utf8|ansi -o OUT\n"
           "      rewrites a data packet: utf8 keeps text as UTF-8, ansi writes every non-ASCII\n"
           "      character as a numeric reference; the change log is merged on the way\n"_s;
}

QList<QCommandLineOption> ConvertCommand::options() const
{
    return {{u"encoding"_s, u"convert: utf8 or ansi."_s, u"encoding"_s},
            {{u"o"_s, u"output"_s}, u"convert: the file to write."_s, u"file"_s}};
}

int ConvertCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString file = singleArgument(arguments, u"file"_s);
    // Both options are required. Without either one, the command line answers with the usage and
    // exit code 2.
    if (!parser.isSet(u"encoding"_s) || !parser.isSet(u"o"_s))
        throw UsageError(u"convert needs --encoding and -o"_s);
    const QString encoding = parser.value(u"encoding"_s);
    const QString output = parser.value(u"o"_s);
    DataPacketFormat format;
    // The names are compared exactly: "utf8" picks XmlUtf8 and "ansi" picks plain Xml. Any other
    // spelling, such as "UTF8", is a usage error.
    if (encoding == u"utf8")
        format = DataPacketFormat::XmlUtf8;
    else if (encoding == u"ansi")
        format = DataPacketFormat::Xml;
    else
        throw UsageError(u"unknown encoding '%1' (utf8 or ansi)"_s.arg(encoding));
    const auto packet = DataPacketReader::readFile(file);
    DataPacketWriter::writeFile(output, *packet, format);
    // The record count goes to the error stream, and standard output stays empty.
    m_err << u"nxproject: wrote %1 records to %2\n"_s.arg(packet->rowCount()).arg(output);
    m_err.flush();
    return 0;
}
