/*
 * Loads a data packet file into a standalone ClientTable and prints it either as JSON lines or as
 * a text listing. The JSON form gives one header object with each field's name, type and width,
 * then one object per record. The text form lists the fields, then a padded table. Both printers
 * walk the table with First, Eof and Next; the text form walks it twice, once to size the columns
 * and once to print.
 */
#include "cli/ShowCommand.h"

#include "cli/FieldFormat.h"

#include "tables/ClientTable.h"
#include "tables/FieldValues.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString ShowCommand::name() const
{
    return u"show"_s;
}

QString ShowCommand::usage() const
{
    return u"  nxproject show FILE [--json]\n"
           "      prints the fields and records of a data packet, as a table or as JSON lines\n"_s;
}

QList<QCommandLineOption> ShowCommand::options() const
{
    return {{u"json"_s, u"show: one JSON object a line."_s}};
}

int ShowCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString file = singleArgument(arguments, u"file"_s);
    ClientTable table(u"file"_s);
    table.LoadFromFile(file);
    if (parser.isSet(u"json"_s))
        printJson(table);
    else
        printTable(file, table);
    m_out.flush();
    return 0;
}

void ShowCommand::printJson(ClientTable &table)
{
    const QList<Field *> fields = table.Fields();
    QJsonArray columns;
    for (const Field *field : fields)
        columns.append(QJsonObject{{u"name"_s, field->FieldName()},
                                   {u"type"_s, FieldTypes::name(field->DataType())},
                                   {u"width"_s, field->Size()}});
    // The header line is the only one built with QJsonDocument: its single key "fields" has no
    // order to keep.
    m_out << QJsonDocument(QJsonObject{{u"fields"_s, columns}}).toJson(QJsonDocument::Compact) << u"\n"_s;
    // Written by hand so that the keys keep the order of the fields (QJsonObject sorts them); the keys
    // are escaped once.
    std::vector<QString> keys;
    // Each key is a JSON string followed by a colon, e.g. field Name gives "Name": ready to go
    // before its value.
    for (const Field *field : fields) {
        QString key;
        FieldFormat::appendJsonString(key, field->FieldName());
        keys.push_back(key + u':');
    }
    // One line buffer is rebuilt from scratch for each record and written whole.
    QString line;
    for (table.First(); !table.Eof(); table.Next()) {
        line.clear();
        line += u'{';
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // A comma goes before every member but the first, so no comma is left before the
            // closing brace.
            if (i > 0)
                line += u',';
            line += keys[i];
            // keys[i] and fields[i] line up because keys was built in field order.
            FieldFormat::appendJson(line, *fields[qsizetype(i)]);
        }
        line += u"}\n";
        m_out << line;
    }
}

void ShowCommand::printTable(const QString &file, ClientTable &table)
{
    const QList<Field *> fields = table.Fields();
    // RecordCount is the table's own count, read before either walk.
    m_out << u"%1: %2 fields, %3 records\n"_s.arg(file).arg(fields.size()).arg(table.RecordCount());
    for (const Field *field : fields) {
        m_out << u"  "_s << field->FieldName() << u"  "_s << FieldTypes::name(field->DataType());
        // A zero size prints the type alone, without "(0)".
        if (field->Size() > 0)
            m_out << u"("_s << field->Size() << u")"_s;
        m_out << u"\n"_s;
    }
    // Two passes, so that the cells need not all be held to size the columns.
    std::vector<qsizetype> widths;
    for (const Field *field : fields)
        widths.push_back(std::min(field->FieldName().size(), FieldFormat::kMaxCellWidth));
    for (table.First(); !table.Eof(); table.Next()) {
        for (std::size_t i = 0; i < std::size_t(fields.size()); ++i)
            widths[i] = std::max(widths[i], FieldFormat::cellText(*fields[qsizetype(i)]).size());
    }
    // leftJustified with truncate set pads each cell to its column and cuts a longer one, e.g.
    // width 5 turns "ab" into "ab" plus three spaces.
    const auto line = [&](const QStringList &cells) {
        QStringList padded;
        for (qsizetype i = 0; i < cells.size(); ++i)
            padded.append(cells[i].leftJustified(widths[std::size_t(i)], u' ', true));
        // trimmed() drops the last column's padding, so lines carry no trailing spaces.
        m_out << padded.join(u" | "_s).trimmed() << u"\n"_s;
    };
    QStringList header;
    for (const Field *field : fields)
        header.append(field->FieldName());
    m_out << u"\n"_s;
    line(header);
    QStringList rule;
    // The rule under the header is a run of dashes as wide as each column, e.g. width 4 gives
    // "----".
    for (const qsizetype width : widths)
        rule.append(QString(width, u'-'));
    line(rule);
    // The second walk recomputes the cells with the same cellText, so they match the widths found
    // in the first.
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList cells;
        for (const Field *field : fields)
            cells.append(FieldFormat::cellText(*field));
        line(cells);
    }
}
