/*
 * Reads project data-packet files and either prints them, loads them into a named project table,
 * or rewrites them in another encoding. run parses the options and the two positional arguments,
 * then hands over to show, check or convert, which write results to the output stream. Usage
 * problems go to the error stream with the usage text and exit code 2. A TableError thrown by any
 * command is caught in run, printed, and gives exit code 1.
 */
#include "tools/nxproject/ProjectFileCommand.h"

#include "project/DataMod.h"
#include "project/TableLayouts.h"

#include "platform/ClientTable.h"
#include "platform/DataPacketReader.h"
#include "platform/DataPacketWriter.h"
#include "platform/FieldValues.h"
#include "platform/TableError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Caps both the cell text and the column width of the table view, so one long value cannot widen
// the whole table.
constexpr qsizetype kMaxColumnWidth = 40;

const QString kUsage = u"Usage:\n"
                       "  nxproject show FILE [--json]\n"
                       "      prints the fields and records of a data packet, as a table or as JSON lines\n"
                       "  nxproject check FILE --table NAME\n"
                       "      loads it into that project table (cdsMembers, cdsHAQ, ...) as the program does\n"
                       "      and reports what keeps it from loading\n"
                       "  nxproject convert FILE --encoding utf8|ansi -o OUT\n"
                       "      rewrites a data packet: utf8 keeps text as UTF-8, ansi writes every non-ASCII\n"
                       "      character as a numeric reference; the change log is merged on the way\n"_s;

// Escapes carriage return, newline and tab so each record stays on one output line, then shortens
// long text: a 50-character value becomes its first 37 characters plus "...", 40 in all.
QString cellText(const Field &field)
{
    if (field.IsNull())
        return u"(null)"_s;
    QString text = field.AsString();
    text.replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s);
    if (text.size() > kMaxColumnWidth)
        text = text.left(kMaxColumnWidth - 3) + u"..."_s;
    return text;
}

// Maps the field's variant type to a JSON type; Int and LongLong both go out as numbers, which
// JSON holds as doubles, and date-times are written without a time zone; every other type falls
// back to the field's string form.
QJsonValue jsonValue(const Field &field)
{
    const QVariant value = field.Value();
    if (!value.isValid())
        return QJsonValue::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss.zzz"_s);
    default:
        return field.AsString();
    }
}

// One JSON value as text (a document must be an array or object, so one is made and unwrapped).
QString jsonText(const QJsonValue &value)
{
    // A value "a" becomes the array text ["a"], and cutting the first and last character leaves
    // "a" with its quotes and escapes intact.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

ProjectFileCommand::ProjectFileCommand(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

// Writes the problem first, then the full usage text, and returns the bad-usage exit code 2 for
// run to pass on.
int ProjectFileCommand::usage(const QString &problem)
{
    m_err << u"nxproject: "_s << problem << u"\n"_s << kUsage;
    m_err.flush();
    return 2;
}

int ProjectFileCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Shows and converts project data-packet files."_s);
    parser.addOption({u"json"_s, u"show: one JSON object a line."_s});
    parser.addOption({u"encoding"_s, u"convert: utf8 or ansi."_s, u"encoding"_s});
    parser.addOption({{u"o"_s, u"output"_s}, u"convert: the file to write."_s, u"file"_s});
    parser.addOption({u"table"_s, u"check: the project table, e.g. cdsMembers."_s, u"name"_s});
    parser.addPositionalArgument(u"command"_s, u"show, check or convert"_s);
    parser.addPositionalArgument(u"file"_s, u"the data packet"_s);
    // parse treats the first argument as the program name and rejects unknown options, whose text
    // becomes the problem shown.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return usage(positional.isEmpty() ? u"no command given"_s : u"expected a command and one file"_s);
    const QString command = positional[0];
    const QString file = positional[1];
    // Only TableError is caught here; any other exception leaves run.
    try {
        if (command == u"show")
            return show(file, parser.isSet(u"json"_s));
        if (command == u"check") {
            if (!parser.isSet(u"table"_s))
                return usage(u"check needs --table"_s);
            return check(file, parser.value(u"table"_s));
        }
        if (command == u"convert") {
            // isSet("o") is also true for --output, since both names belong to one option.
            if (!parser.isSet(u"encoding"_s) || !parser.isSet(u"o"_s))
                return usage(u"convert needs --encoding and -o"_s);
            return convert(file, parser.value(u"encoding"_s), parser.value(u"o"_s));
        }
        return usage(u"unknown command '%1'"_s.arg(command));
    } catch (const TableError &e) {
        m_err << u"nxproject: "_s << e.message() << u"\n"_s;
        m_err.flush();
        return 1;
    }
}

// Loads the whole file into a ClientTable, then either writes JSON lines or a padded text table
// with a field list above it.
int ProjectFileCommand::show(const QString &file, bool json)
{
    ClientTable table(u"file"_s);
    table.LoadFromFile(file);
    const QList<Field *> fields = table.Fields();
    if (json) {
        QJsonArray columns;
        for (const Field *field : fields)
            columns.append(QJsonObject{{u"name"_s, field->FieldName()},
                                       {u"type"_s, FieldTypes::name(field->DataType())},
                                       {u"width"_s, field->Size()}});
        // The first line describes the fields; each following line is one record.
        m_out << QJsonDocument(QJsonObject{{u"fields"_s, columns}}).toJson(QJsonDocument::Compact) << u"\n"_s;
        // Written by hand so that the keys keep the order of the fields (QJsonObject sorts them).
        for (table.First(); !table.Eof(); table.Next()) {
            QStringList members;
            for (const Field *field : fields)
                members.append(jsonText(field->FieldName()) + u':' + jsonText(jsonValue(*field)));
            m_out << u'{' << members.join(u',') << u"}\n"_s;
        }
        m_out.flush();
        return 0;
    }

    m_out << u"%1: %2 fields, %3 records\n"_s.arg(file).arg(fields.size()).arg(table.RecordCount());
    for (const Field *field : fields) {
        m_out << u"  "_s << field->FieldName() << u"  "_s << FieldTypes::name(field->DataType());
        if (field->Size() > 0)
            m_out << u"("_s << field->Size() << u")"_s;
        m_out << u"\n"_s;
    }
    std::vector<QStringList> rows;
    std::vector<qsizetype> widths;
    // Each column starts at its header width capped at 40 and grows to its widest cell, which
    // cellText has already capped at 40.
    for (const Field *field : fields)
        widths.push_back(std::min(field->FieldName().size(), kMaxColumnWidth));
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList cells;
        for (std::size_t i = 0; i < std::size_t(fields.size()); ++i) {
            cells.append(cellText(*fields[qsizetype(i)]));
            widths[i] = std::max(widths[i], cells.back().size());
        }
        rows.push_back(cells);
    }
    const auto line = [&](const QStringList &cells) {
        QStringList padded;
        for (qsizetype i = 0; i < cells.size(); ++i)
            padded.append(cells[i].leftJustified(widths[std::size_t(i)], u' ', true));
        // Trimming removes the padding after the last column, so lines carry no trailing spaces.
        m_out << padded.join(u" | "_s).trimmed() << u"\n"_s;
    };
    QStringList header;
    for (const Field *field : fields)
        header.append(field->FieldName());
    m_out << u"\n"_s;
    line(header);
    QStringList rule;
    // A rule of dashes as wide as each column, laid out through the same line function as the
    // header.
    for (const qsizetype width : widths)
        rule.append(QString(width, u'-'));
    line(rule);
    for (const QStringList &cells : rows)
        line(cells);
    m_out.flush();
    return 0;
}

// The encoding is checked before the file is read, so a bad value ends with 2 and nothing is read
// or written.
int ProjectFileCommand::convert(const QString &file, const QString &encoding, const QString &output)
{
    DataPacketFormat format;
    if (encoding == u"utf8")
        format = DataPacketFormat::XmlUtf8;
    else if (encoding == u"ansi")
        format = DataPacketFormat::Xml;
    else
        return usage(u"unknown encoding '%1' (utf8 or ansi)"_s.arg(encoding));
    const auto packet = DataPacketReader::readFile(file);
    DataPacketWriter::writeFile(output, *packet, format);
    // The report goes to the error stream.
    m_err << u"nxproject: wrote %1 records to %2\n"_s.arg(packet->rowCount()).arg(output);
    m_err.flush();
    return 0;
}

// Loads the file the way the program does: through the table the data module gives for that name.
int ProjectFileCommand::check(const QString &file, const QString &tableName)
{
    // The module reads its vocabulary beside this tool; a check needs only the table layouts.
    TDataModuleNXS module(QCoreApplication::applicationDirPath());
    ClientTable *table = module.table(tableName);
    // The module has no table of that name, so the usage message lists every layout name from
    // TableLayouts::all.
    if (!table) {
        QStringList names;
        for (const TableLayout &layout : TableLayouts::all())
            names.append(layout.name);
        return usage(u"no project table '%1'; the tables are: %2"_s.arg(tableName, names.join(u", "_s)));
    }
    // A TableError thrown by the load reaches run's handler and gives exit code 1 instead of the
    // success line.
    table->LoadFromFile(file);
    m_out << u"%1: loads into %2 with %3 record(s)\n"_s.arg(file, tableName).arg(table->RecordCount());
    m_out.flush();
    return 0;
}
