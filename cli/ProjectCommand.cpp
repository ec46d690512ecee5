#include "cli/ProjectCommand.h"

#include "cli/FieldFormat.h"
#include "cli/ProjectTableOption.h"
#include "project/ProjectFolder.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "tables/ClientTable.h"

#include <QCommandLineParser>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One record as read: its fields' texts and, when a rule failed on it, the rule's message.
struct Record
{
    QStringList cells;
    QString error;
};

// Runs a move of the cursor, which computes the derived fields of the record it reaches; the
// message of a rule that fails there, or empty.
QString moveAndCalculate(const std::function<void()> &move)
{
    try {
        move();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

// Calls visit for every record of table in its order, with the message of a rule that failed on it.
void forEachRecord(ClientTable &table, const std::function<void(const QString &error)> &visit)
{
    QString error = moveAndCalculate([&table] { table.First(); });
    while (!table.Eof()) {
        visit(error);
        error = moveAndCalculate([&table] { table.Next(); });
    }
}

} // namespace

QString ProjectCommand::name() const
{
    return u"project"_s;
}

QString ProjectCommand::usage() const
{
    return u"  nxproject project DIR --table NAME [--json]\n"
           "      loads the project folder DIR as the program does and prints every record of that\n"
           "      project table with its stored and derived fields (a detail table: the records of\n"
           "      all its masters), as a table or as JSON lines\n"_s;
}

QList<QCommandLineOption> ProjectCommand::options() const
{
    return {{u"table"_s, u"project: the project table, e.g. cdsMembers."_s, u"name"_s},
            {u"json"_s, u"project: one JSON object a line."_s}};
}

int ProjectCommand::run(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString dir = singleArgument(arguments, u"folder"_s);
    TDataModuleNXS module(programLocations().configDir());
    ClientTable *table = ProjectTableOption::table(module, parser, name());
    // Each table is listed whole: a detail shows the records of all its masters, and moving a master
    // never recomputes the records of the tables that follow it.
    for (const TableLayout &layout : TableLayouts::all())
        module.table(layout.name)->setMasterSource(nullptr);
    ProjectFolder::load(module, dir);
    if (!table->Active())
        table->CreateDataSet();

    if (parser.isSet(u"json"_s))
        printJson(*table);
    else
        printText(*table, dir);
    m_out.flush();
    return 0;
}

void ProjectCommand::printJson(ClientTable &table)
{
    const QList<Field *> fields = table.Fields();
    forEachRecord(table, [&](const QString &error) {
        // Written by hand so that the keys keep the order of the fields (QJsonObject sorts them).
        QStringList members;
        for (const Field *field : fields)
            members.append(FieldFormat::jsonText(field->FieldName()) + u':' +
                           FieldFormat::jsonText(FieldFormat::jsonValue(*field)));
        if (!error.isEmpty())
            members.append(u"\"error\":"_s + FieldFormat::jsonText(error));
        m_out << u'{' << members.join(u',') << u"}\n"_s;
    });
}

void ProjectCommand::printText(ClientTable &table, const QString &dir)
{
    const QList<Field *> fields = table.Fields();
    std::vector<Record> records;
    std::vector<qsizetype> widths;
    for (const Field *field : fields)
        widths.push_back(field->FieldName().size());
    forEachRecord(table, [&](const QString &error) {
        Record record{{}, error};
        for (std::size_t i = 0; i < std::size_t(fields.size()); ++i) {
            record.cells.append(FieldFormat::cellText(*fields[qsizetype(i)]));
            widths[i] = std::max(widths[i], record.cells.back().size());
        }
        records.push_back(std::move(record));
    });

    m_out << u"%1: %2, %3 fields, %4 records\n\n"_s.arg(dir, table.Name())
                 .arg(fields.size())
                 .arg(records.size());
    const auto line = [&](const QStringList &cells, const QString &error) {
        QStringList padded;
        for (qsizetype i = 0; i < cells.size(); ++i)
            padded.append(cells[i].leftJustified(widths[std::size_t(i)], u' ', true));
        QString text = padded.join(u" | "_s).trimmed();
        if (!error.isEmpty())
            text += u"  ! "_s + error;
        m_out << text << u"\n"_s;
    };
    QStringList header;
    QStringList rule;
    for (std::size_t i = 0; i < std::size_t(fields.size()); ++i) {
        header.append(fields[qsizetype(i)]->FieldName());
        rule.append(QString(widths[i], u'-'));
    }
    line(header, {});
    line(rule, {});
    for (const Record &record : records)
        line(record.cells, record.error);
}
