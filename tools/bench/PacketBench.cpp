// The program's side of the data-packet benchmark (packet_bench.sh drives it):
//   nxbench-packets generate DIR [ACTIONS]   writes HAQ.xml (cdsHAQ) and Members.xml (cdsMembers) with
//                                            the program's own table layouts, and HAQDistinct.xml,
//                                            whose actions have random, nearly all distinct MemberIDs
//   nxbench-packets qxml FILE                a bare QXmlStreamReader pass over the file
//   nxbench-packets resave TABLE FILE OUT    loads FILE into that project table as nxproject check
//                                            does, saves it to OUT and prints both times
#include "GeneratedProject.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "tables/ClientTable.h"
#include "tables/ColumnStore.h"
#include "tables/datapacket/DataPacketWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;
using GeneratedProject::kMembers;
using GeneratedProject::memberId;

namespace {

constexpr int kDefaultActions = 200000;

// An empty packet with the stored fields of that project table.
ColumnStore packetOf(const QString &tableName)
{
    const TableLayout *layout = TableLayouts::find(tableName);
    if (!layout)
        throw std::runtime_error("no layout for " + tableName.toStdString());
    return ColumnStore(layout->storedFields);
}

// Sets a cell by field name, so that the generator follows the layout whatever order it has.
class RowFiller
{
public:
    RowFiller(ColumnStore &packet, quint32 row) : m_packet(packet), m_row(row) {}
    RowFiller &set(const QString &field, const QVariant &value)
    {
        const int column = m_packet.columnIndex(field);
        if (column < 0)
            throw std::runtime_error("the layout has no field " + field.toStdString());
        m_packet.setCell(m_row, column, value);
        return *this;
    }

private:
    ColumnStore &m_packet;
    quint32 m_row;
};

void generateMembers(const QString &fileName)
{
    ColumnStore packet = packetOf(u"cdsMembers"_s);
    QRandomGenerator random(1);
    for (int i = 0; i < kMembers; ++i) {
        RowFiller row(packet, packet.appendRow());
        row.set(u"MemberID"_s, memberId(i))
            .set(u"Name"_s, u"Member %1 in room %2"_s.arg(i).arg(random.bounded(200)))
            .set(u"Group"_s, i / 256 % 16)
            .set(u"Address"_s, i % 256)
            .set(u"Version"_s, u"KWM_%1"_s.arg(random.bounded(20)))
            .set(u"MemberType"_s, int(random.bounded(30)))
            .set(u"On_Off"_s, true)
            .set(u"Pins"_s, int(random.bounded(16)));
        for (int p = 1; p <= 16; ++p)
            row.set(u"Param%1"_s.arg(p), random.bounded(2) == 1);
        for (int m = 1; m <= 20; ++m)
            row.set(u"ModInfo%1"_s.arg(m), int(random.bounded(1000)));
    }
    DataPacketWriter::writeFile(fileName, packet, DataPacketFormat::Xml);
}

// distinctMembers: every action names a random member id out of a billion, so nearly every key of
// the index is its own, instead of one of the kMembers members.
void generateActions(const QString &fileName, int actions, bool distinctMembers)
{
    ColumnStore packet = packetOf(u"cdsHAQ"_s);
    QRandomGenerator random(2);
    const QStringList functions{u"Switch"_s, u"Dim up"_s, u"Dim down"_s, u"Toggle"_s, u"Pulse"_s};
    // Aad and Agr are left empty: the program calculates them from the action's member.
    for (int i = 0; i < actions; ++i) {
        const int member = int(random.bounded(kMembers));
        const int function = int(random.bounded(functions.size()));
        RowFiller(packet, packet.appendRow())
            .set(u"HAQModuleID"_s, QString::number(member * 100 + i % 100))
            .set(u"MemberID"_s,
                 distinctMembers ? QString::number(random.bounded(1000000000u)) : memberId(member))
            .set(u"ActionID"_s, memberId(int(random.bounded(kMembers))))
            .set(u"Function"_s, 16 * function)
            .set(u"On_Off"_s, random.bounded(2) == 1)
            .set(u"ActionNr"_s, i)
            .set(u"Afct"_s, functions[function])
            .set(u"AName"_s, u"Act %1"_s.arg(i % 1000))
            .set(u"DataAd"_s, int(random.bounded(256)))
            .set(u"DataGr"_s, int(random.bounded(16)))
            .set(u"DataName"_s, u"D&%1"_s.arg(i));
    }
    DataPacketWriter::writeFile(fileName, packet, DataPacketFormat::Xml);
}

// Reads every token and every attribute value from the file as it streams in, as a loader must at
// the least.
int bareParse(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(fileName));
        return 1;
    }
    QXmlStreamReader xml(&file);
    qint64 touched = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                touched += attribute.value().size();
        }
    }
    if (xml.hasError()) {
        std::fprintf(stderr, "%s\n", qPrintable(xml.errorString()));
        return 1;
    }
    std::printf("%lld attribute characters\n", qlonglong(touched));
    return 0;
}

int resave(const QString &tableName, const QString &fileName, const QString &output)
{
    TDataModuleNXS module(QCoreApplication::applicationDirPath());
    ClientTable *table = module.table(tableName);
    if (!table) {
        std::fprintf(stderr, "no project table %s\n", qPrintable(tableName));
        return 1;
    }
    for (ClientTable *lookup : {module.cdsLookup1, module.cdsMTLookup1})
        lookup->CreateDataSet();
    QElapsedTimer timer;
    timer.start();
    table->LoadFromFile(fileName);
    const qint64 loadNs = timer.nsecsElapsed();
    timer.start();
    table->SaveToFile(output);
    const qint64 saveNs = timer.nsecsElapsed();
    std::printf("load %.3f s, save %.3f s, %d records\n", double(loadNs) / 1e9, double(saveNs) / 1e9,
                table->RecordCount());
    return 0;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: nxbench-packets generate DIR [ACTIONS] | qxml FILE | resave TABLE FILE OUT\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() >= 2 && args.size() <= 3 && args[0] == u"generate") {
            const QDir dir(args[1]);
            const int actions = args.size() == 3 ? args[2].toInt() : kDefaultActions;
            generateActions(dir.filePath(u"HAQ.xml"_s), actions, false);
            generateActions(dir.filePath(u"HAQDistinct.xml"_s), actions, true);
            generateMembers(dir.filePath(u"Members.xml"_s));
            return 0;
        }
        if (args.size() == 2 && args[0] == u"qxml")
            return bareParse(args[1]);
        if (args.size() == 4 && args[0] == u"resave")
            return resave(args[1], args[2], args[3]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "nxbench-packets: %s\n", e.what());
        return 1;
    }
    return usage();
}
