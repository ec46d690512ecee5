// Loads and saves a generated project of 10,000 members and 200,000 actions in the program's own table
// layouts, beside a bare XML parse of the same files, and times prefix search and append with index
// upkeep at that size.
#include "GeneratedProject.h"
#include "project/layouts/TableLayouts.h"
#include "tables/ClientTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <malloc.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using GeneratedProject::kMembers;
using GeneratedProject::memberId;

namespace {

// Eight tables of 25,000 give the 200,000 action records that are generated, saved, loaded and
// later grown into one table.
constexpr int kActionTables = 8;
constexpr int kActionsPerTable = 25000;

// Blocks from the heap and the large ones that malloc maps on their own (column arrays are).
std::size_t heapInUse()
{
    // The glibc allocator reports bytes held in allocated chunks (uordblks) and bytes in
    // separately mapped blocks (hblkhd); main subtracts two readings taken around the load to get
    // the tables' own memory.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The stored fields, indexes and active index of the program's own table of that name.
void declare(ClientTable &table, const QString &layoutName)
{
    // An unknown layout name stops the benchmark at once, so no table is ever timed without its
    // fields and indexes.
    const TableLayout *layout = TableLayouts::find(layoutName);
    if (!layout)
        qFatal("no layout for %s", qPrintable(layoutName));
    // Fields come first, then the index definitions, and the active index is named last, after the
    // definitions have been added.
    for (const FieldDef &field : layout->storedFields)
        table.addFieldDef(field.name, field.type, field.size, field.required);
    for (const IndexDef &index : layout->indexes)
        table.addIndexDef(index);
    table.setIndexName(layout->activeIndex);
}

void declareMembers(ClientTable &table)
{
    declare(table, u"cdsMembers"_s);
}

void declareActions(ClientTable &table)
{
    declare(table, u"cdsHAQ"_s);
}

void fillMembers(ClientTable &table)
{
    // A fixed seed makes every run generate the same members, so timings from separate runs
    // compare like with like.
    QRandomGenerator random(1);
    for (int i = 0; i < kMembers; ++i) {
        table.Append();
        table.FieldByName(u"MemberID"_s)->setAsString(memberId(i));
        table.FieldByName(u"Name"_s)->setAsString(u"Member %1 in room %2"_s.arg(i).arg(random.bounded(200)));
        // Group and Address come from the member's number; for example, member 1000 gets Group
        // 1000 / 256 % 16 = 3 and Address 1000 % 256 = 232, and the pair repeats every 4,096
        // members.
        table.FieldByName(u"Group"_s)->setAsInteger(i / 256 % 16);
        table.FieldByName(u"Address"_s)->setAsInteger(i % 256);
        table.FieldByName(u"Version"_s)->setAsString(u"KWM_%1"_s.arg(random.bounded(20)));
        table.FieldByName(u"MemberType"_s)->setAsInteger(random.bounded(30));
        // Each record sets 16 boolean Param fields and 20 integer ModInfo fields, each looked up
        // by name, so generation also pays for field lookup.
        for (int p = 1; p <= 16; ++p)
            table.FieldByName(u"Param%1"_s.arg(p))->setAsBoolean(random.bounded(2) == 1);
        table.FieldByName(u"On_Off"_s)->setAsBoolean(true);
        for (int m = 1; m <= 20; ++m)
            table.FieldByName(u"ModInfo%1"_s.arg(m))->setAsInteger(random.bounded(1000));
        table.Post();
    }
}

void fillActions(ClientTable &table, int seed)
{
    // Each table gets its own seed: 2 to 9 for the saved tables and 100 to 107 for the grown one.
    // The tables differ from one another, yet each is the same from run to run.
    QRandomGenerator random{quint32(seed)};
    for (int i = 0; i < kActionsPerTable; ++i) {
        const int member = random.bounded(kMembers);
        table.Append();
        // For example, member 42 at record 12345 gets HAQModuleID 42 * 100 + 45 = 4245.
        table.FieldByName(u"HAQModuleID"_s)->setAsString(QString::number(member * 100 + i % 100));
        table.FieldByName(u"MemberID"_s)->setAsString(memberId(member));
        table.FieldByName(u"ActionID"_s)->setAsString(memberId(random.bounded(kMembers)));
        // Function is always a multiple of 16, from 0 to 240.
        table.FieldByName(u"Function"_s)->setAsInteger(16 * random.bounded(16));
        table.FieldByName(u"On_Off"_s)->setAsBoolean(random.bounded(2) == 1);
        table.FieldByName(u"ActionNr"_s)->setAsInteger(i);
        table.FieldByName(u"DataAd"_s)->setAsInteger(random.bounded(256));
        table.FieldByName(u"DataGr"_s)->setAsInteger(random.bounded(16));
        // The ampersand and quotes must be escaped on save and unescaped on load, so both sides
        // handle entities.
        table.FieldByName(u"DataName"_s)->setAsString(u"Data & \"name\" %1"_s.arg(i));
        table.Post();
    }
}

// Reads every token and every attribute value, as a loader must at the least.
qint64 bareParse(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened counts zero characters and raises no error.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QXmlStreamReader xml(file.readAll());
    qint64 touched = 0;
    while (!xml.atEnd()) {
        // Only start elements carry attributes. The summed lengths are printed by main, which ties
        // this work to the output.
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                touched += attribute.value().size();
        }
    }
    return touched;
}

double megabytesPerSecond(qint64 bytes, qint64 nanoseconds)
{
    // For example, 50,000,000 bytes in 250,000,000 ns give 50 MB / 0.25 s = 200 MB/s.
    return double(bytes) / 1e6 / (double(nanoseconds) / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The temporary folder and every file in it are removed when dir is destroyed at the end of
    // main.
    QTemporaryDir dir;
    QStringList files;
    QElapsedTimer timer;

    // Generate and save the project.
    qint64 saveNs = 0;
    {
        // These generated tables live only inside this block and are freed before heapBefore is
        // read, so their memory is not counted as the loaded tables'.
        ClientTable members(u"cdsMembers"_s);
        declareMembers(members);
        members.CreateDataSet();
        fillMembers(members);
        files.append(dir.filePath(u"Members.xml"_s));
        // Only SaveToFile is timed, not generation; saveNs adds up the saves of all nine files.
        timer.start();
        members.SaveToFile(files.back());
        saveNs += timer.nsecsElapsed();
        for (int t = 0; t < kActionTables; ++t) {
            ClientTable actions(u"cdsHAQ"_s);
            declareActions(actions);
            actions.CreateDataSet();
            fillActions(actions, t + 2);
            files.append(dir.filePath(u"Actions%1.xml"_s.arg(t)));
            timer.start();
            actions.SaveToFile(files.back());
            saveNs += timer.nsecsElapsed();
        }
    }
    // File sizes are taken once and used as the byte count for every MB/s figure, including the
    // resave, which writes the same paths again.
    qint64 totalBytes = 0;
    for (const QString &file : files)
        totalBytes += QFileInfo(file).size();

    // Bare parse of the same files.
    timer.start();
    qint64 touched = 0;
    for (const QString &file : files)
        touched += bareParse(file);
    const qint64 parseNs = timer.nsecsElapsed();

    // Load into tables with their indexes.
    const std::size_t heapBefore = heapInUse();
    std::vector<std::unique_ptr<ClientTable>> tables;
    timer.start();
    for (qsizetype i = 0; i < files.size(); ++i) {
        // File 0 is the members table and the rest are action tables, in the order the files were
        // appended above.
        auto table = std::make_unique<ClientTable>(i == 0 ? u"cdsMembers"_s : u"cdsHAQ"_s);
        if (i == 0)
            declareMembers(*table);
        else
            declareActions(*table);
        table->LoadFromFile(files[i]);
        tables.push_back(std::move(table));
    }
    const qint64 loadNs = timer.nsecsElapsed();
    const std::size_t heapAfter = heapInUse();
    // The record count is kMembers plus the 200,000 actions, and it divides the heap growth into
    // bytes per record.
    const int records = kMembers + kActionTables * kActionsPerTable;

    // Save again, now from loaded tables.
    timer.start();
    for (qsizetype i = 0; i < files.size(); ++i)
        tables[std::size_t(i)]->SaveToFile(files[i]);
    const qint64 resaveNs = timer.nsecsElapsed();

    // Prefix search on MemberID, as the rules resolve action references.
    ClientTable &members = *tables[0];
    // The search runs on the MemberID index, so it must be made active first.
    members.setIndexName(u"cdsMembersIndexMemberID"_s);
    QRandomGenerator random(7);
    constexpr int kSearches = 100000;
    int hits = 0;
    timer.start();
    for (int i = 0; i < kSearches; ++i)
        hits += members.FindPrefix(memberId(random.bounded(kMembers)).left(4 + i % 3)) ? 1 : 0;
    const double searchUs = double(timer.nsecsElapsed()) / 1e3 / kSearches;

    // Append with index upkeep into one action table grown to 200,000 records.
    ClientTable big(u"cdsHAQ"_s);
    declareActions(big);
    big.CreateDataSet();
    // The table is filled to 200,000 records before the timer starts, so only the appends below
    // are measured.
    for (int t = 0; t < kActionTables; ++t)
        fillActions(big, 100 + t);
    constexpr int kAppends = 20000;
    timer.start();
    for (int i = 0; i < kAppends; ++i) {
        // Each timed append sets only MemberID and ActionNr; the other fields stay as Append
        // leaves them.
        big.Append();
        big.FieldByName(u"MemberID"_s)->setAsString(memberId(random.bounded(kMembers)));
        big.FieldByName(u"ActionNr"_s)->setAsInteger(i);
        big.Post();
    }
    const double appendUs = double(timer.nsecsElapsed()) / 1e3 / kAppends;

    std::printf("files: %lld tables, %.1f MB, %d records (%d members, %d actions)\n", qlonglong(files.size()),
                double(totalBytes) / 1e6, records, kMembers, kActionTables * kActionsPerTable);
    std::printf("bare XML parse (QXmlStreamReader): %.1f MB/s (%lld attribute characters)\n",
                megabytesPerSecond(totalBytes, parseNs), qlonglong(touched));
    std::printf("load into tables with indexes:    %.1f MB/s (%.0f%% of the bare parse)\n",
                megabytesPerSecond(totalBytes, loadNs), 100.0 * double(parseNs) / double(loadNs));
    std::printf("save from generated tables:       %.1f MB/s\n", megabytesPerSecond(totalBytes, saveNs));
    std::printf("save from loaded tables:          %.1f MB/s\n", megabytesPerSecond(totalBytes, resaveNs));
    std::printf("memory per record after load:     %.0f bytes (heap %.1f MB)\n",
                double(heapAfter - heapBefore) / records, double(heapAfter - heapBefore) / 1e6);
    std::printf("prefix search, %d members:     %.2f us (%d of %d found)\n", kMembers, searchUs, hits,
                kSearches);
    std::printf("append + post, %d records:   %.2f us (index MemberID;ActionNr and insertion order)\n",
                big.RecordCount() - kAppends, appendUs);
    return 0;
}
