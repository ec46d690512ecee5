// Generates a project folder of 10,000 members and 200,000 actions with the program's own layouts and
// file names, loads it as the program does, lists every record of the largest action table with its
// derived fields against loading that table's file alone, and times the member search the action
// rules make.
#include "GeneratedProject.h"
#include "project/ProjectFolder.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "project/rules/ActionSteps.h"
#include "project/sync/FileNames.h"
#include "project/vocabulary/MemberTypes.h"
#include "tables/ClientTable.h"
#include "tables/FieldNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using GeneratedProject::kMembers;
using GeneratedProject::memberId;

namespace {

constexpr int kActions = 200000;
constexpr int kSearches = 200000;
// Timed steps run this often and count their best run: the machine's cores are shared.
constexpr int kRounds = 7;
// The largest action table takes this many of the actions; the other standard tables share the rest.
constexpr int kLargestActions = 46000;
const QString kLargestTable = u"cdsHAQ"_s;

const QStringList kTypeCodes{u"KWM"_s, u"LXA1C"_s, u"ZOQ"_s, u"MVZ"_s, u"BOS"_s, u"HAQ"_s,
                             u"YAB"_s, u"WUR"_s,   u"CUN"_s, u"FOT"_s, u"CH7"_s, u"DAW"_s};

// The layout of the table a project file fills, matched as the folder loader matches it; null for none.
const TableLayout *layoutOfFile(const QString &fileName)
{
    const QString tableName = u"cds"_s + fileName.chopped(4);
    for (const TableLayout &layout : TableLayouts::all()) {
        if (FieldNames::same(layout.name, tableName))
            return &layout;
    }
    return nullptr;
}

bool storesField(const TableLayout &layout, const QString &name)
{
    return std::any_of(layout.storedFields.begin(), layout.storedFields.end(),
                       [&name](const FieldDef &def) { return def.name == name; });
}

double secondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// An open table with the stored fields of a project table's layout, ready to be filled and saved.
std::unique_ptr<ClientTable> storedTable(const QString &name)
{
    auto table = std::make_unique<ClientTable>(name);
    for (const FieldDef &def : TableLayouts::find(name)->storedFields)
        table->addFieldDef(def.name, def.type, def.size);
    table->CreateDataSet();
    return table;
}

// Every stored field a generator does not name gets a value of its type.
void fillRest(ClientTable &table, QRandomGenerator &random)
{
    for (Field *field : table.Fields()) {
        if (!field->IsNull())
            continue;
        if (field->DataType() == FieldType::Boolean)
            field->setAsBoolean(random.bounded(2) == 1);
        else if (field->DataType() == FieldType::Int32 || field->DataType() == FieldType::Int16)
            field->setAsInteger(int(random.bounded(256)));
    }
}

void writeMembers(const QString &path)
{
    const auto table = storedTable(u"cdsMembers"_s);
    QRandomGenerator random(1);
    for (int i = 0; i < kMembers; ++i) {
        const QString &type = kTypeCodes[qsizetype(random.bounded(kTypeCodes.size()))];
        table->Append();
        table->FieldByName(u"MemberID"_s)->setAsString(memberId(i));
        table->FieldByName(u"Name"_s)->setAsString(u"Member %1 in room %2"_s.arg(i).arg(random.bounded(200)));
        table->FieldByName(u"Group"_s)->setAsInteger(i / 256 % 16);
        table->FieldByName(u"Address"_s)->setAsInteger(i % 256);
        table->FieldByName(u"Version"_s)->setAsString(u"%1_%2"_s.arg(type).arg(random.bounded(1, 10)));
        table->FieldByName(u"MemberType"_s)->setAsInteger(MemberTypes::memberTypeNumber(type));
        fillRest(*table, random);
        table->Post();
    }
    table->SaveToFile(path);
}

// Most actions name a member, some a data word, a few nothing or a member the project lacks.
QString actionReference(QRandomGenerator &random)
{
    const int kind = int(random.bounded(100));
    if (kind < 85)
        return memberId(int(random.bounded(kMembers)));
    if (kind < 93)
        return u"DATAW"_s;
    if (kind < 97)
        return QString();
    return u"99999"_s;
}

void writeActions(const QString &tableName, const QString &path, int count, quint32 seed)
{
    const auto table = storedTable(tableName);
    const QList<Field *> fields = table->Fields();
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        const int member = int(random.bounded(kMembers));
        table->Append();
        fields[0]->setAsString(QString::number(member * 100 + i % 100));
        table->FieldByName(u"MemberID"_s)->setAsString(memberId(member));
        table->FieldByName(u"ActionID"_s)->setAsString(actionReference(random));
        table->FieldByName(u"Function"_s)->setAsInteger(16 * int(random.bounded(16)));
        table->FieldByName(u"ActionNr"_s)->setAsInteger(i);
        table->FieldByName(u"DataName"_s)->setAsString(u"Data & \"name\" %1"_s.arg(i));
        fillRest(*table, random);
        table->Post();
    }
    table->SaveToFile(path);
}

// The project's members and its twelve standard action tables, under the program's file names.
QString generate(const QDir &dir)
{
    writeMembers(dir.filePath(u"Members.xml"_s));
    // The standard action tables follow the members and store the derived fields too.
    QList<const TableLayout *> actionTables;
    QStringList actionFiles;
    for (int nr = 0; nr < FileNames::kProjectFileCount; ++nr) {
        const QString fileName = FileNames::ProjectFileName(nr);
        const TableLayout *layout = layoutOfFile(fileName);
        if (layout && layout->master.dataLink == u"dsMembers"_s && storesField(*layout, u"AName"_s)) {
            actionTables.append(layout);
            actionFiles.append(fileName);
        }
    }
    QString largest;
    const int others = int(actionFiles.size()) - 1;
    quint32 seed = 2;
    for (qsizetype i = 0; i < actionFiles.size(); ++i) {
        const QString &fileName = actionFiles[i];
        const QString &tableName = actionTables[i]->name;
        const bool isLargest = tableName == kLargestTable;
        writeActions(tableName, dir.filePath(fileName),
                     isLargest ? kLargestActions : (kActions - kLargestActions) / others, seed++);
        if (isLargest)
            largest = fileName;
    }
    return largest;
}

qint64 folderBytes(const QDir &dir)
{
    qint64 bytes = 0;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files))
        bytes += info.size();
    return bytes;
}

// Every record of the table in its order, every field read as text; the derived fields are computed as
// the cursor reaches each record. Returns the records read.
int listAll(ClientTable &table, qint64 &characters)
{
    const QList<Field *> fields = table.Fields();
    int records = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        for (const Field *field : fields)
            characters += field->AsString().size();
        ++records;
    }
    return records;
}

// A module as `nxproject project` uses it: every table listed whole, not narrowed to its master.
std::unique_ptr<TDataModuleNXS> listingModule()
{
    auto module = std::make_unique<TDataModuleNXS>(QCoreApplication::applicationDirPath());
    for (const TableLayout &layout : TableLayouts::all())
        module->table(layout.name)->setMasterSource(nullptr);
    return module;
}

double bestOf(int runs, const std::function<double()> &measure)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
        best = std::min(best, measure());
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "nxbench-project: no temporary folder\n");
        return 1;
    }
    const QDir dir(tmp.path());
    QElapsedTimer timer;
    timer.start();
    const QString largestFile = generate(dir);
    std::printf("project: %lld files, %.1f MB, %d members, %d actions (generated in %.1f s)\n",
                qlonglong(dir.entryList(QDir::Files).size()), double(folderBytes(dir)) / 1e6, kMembers,
                kActions, secondsSince(timer));

    // Loading the whole folder, lookups included.
    const double folderLoad = bestOf(3, [&] {
        const auto module = listingModule();
        timer.restart();
        ProjectFolder::load(*module, dir.path());
        return secondsSince(timer);
    });
    std::printf("load project folder:                          %8.3f s\n", folderLoad);

    const auto module = listingModule();
    ProjectFolder::load(*module, dir.path());
    ClientTable &largest = *module->table(kLargestTable);
    const QString largestPath = dir.filePath(largestFile);

    // Loading and listing take turns, so that the machine's other work weighs on both alike.
    double tableLoad = 1e9;
    double listing = 1e9;
    qint64 characters = 0;
    int records = 0;
    for (int round = 0; round < kRounds; ++round) {
        timer.restart();
        largest.LoadFromFile(largestPath);
        tableLoad = std::min(tableLoad, secondsSince(timer));
        timer.restart();
        records = listAll(largest, characters);
        listing = std::min(listing, secondsSince(timer));
    }
    std::printf("load %-12s alone (%d records):        %8.3f s\n", qPrintable(largestFile), records,
                tableLoad);
    std::printf("list %s, every field incl. derived:         %8.3f s  (%.2f µs a record)\n",
                qPrintable(kLargestTable), listing, listing * 1e6 / records);
    std::printf("ratio listing / loading the same records:     %8.2f  (goal <= 1.0)\n", listing / tableLoad);

    // The share of the rules: the same listing with the derived fields left empty.
    largest.setOnCalcFields({});
    const double bare = bestOf(kRounds, [&] {
        timer.restart();
        listAll(largest, characters);
        return secondsSince(timer);
    });
    std::printf("same listing without the rules:               %8.3f s\n", bare);
    std::printf("ratio of the rules alone / loading:           %8.2f\n", (listing - bare) / tableLoad);

    // The search the action rules make for each reference: the first member whose MemberID begins with it.
    QRandomGenerator random(7);
    std::vector<QString> references;
    for (int i = 0; i < 4096; ++i)
        references.push_back(memberId(int(random.bounded(kMembers))));
    int found = 0;
    const double search = bestOf(3, [&] {
        timer.restart();
        for (int i = 0; i < kSearches; ++i)
            found += rules::ActionSteps::findMember(*module->cdsLookup1, u"cdsLookup1IndexMemberID"_s,
                                                    references[std::size_t(i) % references.size()])
                         ? 1
                         : 0;
        return secondsSince(timer);
    });
    std::printf("member search among %d members:           %8.3f µs  (goal < 2 µs)\n", kMembers,
                search * 1e6 / kSearches);
    int types = 0;
    const double typeLookUp = bestOf(3, [&] {
        timer.restart();
        for (int i = 0; i < kSearches; ++i)
            types += module->FindMemberType(kTypeCodes[i % kTypeCodes.size()]);
        return secondsSince(timer);
    });
    std::printf("member type look-up (FindMemberType):         %8.3f µs\n", typeLookUp * 1e6 / kSearches);
    std::printf("(checks: %lld characters, %d found, %d)\n", characters, found, types);
    return 0;
}
