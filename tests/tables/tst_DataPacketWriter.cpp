#include "tables/TableError.h"
#include "tables/datapacket/DataPacket.h"
#include "tables/datapacket/DataPacketReader.h"
#include "tables/datapacket/DataPacketWriter.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDataPacketWriter : public QObject
{
    Q_OBJECT
private slots:
    void delphiFilesAreWrittenByteForByte_data();
    void delphiFilesAreWrittenByteForByte();
    void escapesAndValueForms();
    void utf8FormatKeepsTextRaw();
    void unwritableFileIsReported();
};

void TestDataPacketWriter::delphiFilesAreWrittenByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");

    QTest::newRow("customer") << u"emb-demos_customer.xml"_s << int(DataPacketFormat::Xml);
    QTest::newRow("reservat") << u"emb-demos_reservat.xml"_s << int(DataPacketFormat::Xml);
    QTest::newRow("orders") << u"emb-demos_orders.xml"_s << int(DataPacketFormat::Xml);
    QTest::newRow("items") << u"emb-demos_items.xml"_s << int(DataPacketFormat::Xml);
    QTest::newRow("clients") << u"emb-demos_clients.xml"_s << int(DataPacketFormat::Xml);
    QTest::newRow("empty") << u"ripkepiccoli_Dados.xml"_s << int(DataPacketFormat::Xml);
}

void TestDataPacketWriter::delphiFilesAreWrittenByteForByte()
{
    QFETCH(QString, file);
    QFETCH(int, format);
    QFile original(QStringLiteral(NX_TEST_DATA_DIR "/datapackets/") + file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const QByteArray written =
        DataPacketWriter::write(*DataPacketReader::read(bytes, file), DataPacketFormat(format));
    if (written != bytes) {
        qsizetype at = 0;
        while (at < written.size() && at < bytes.size() && written[at] == bytes[at])
            ++at;
        QFAIL(qPrintable(u"differs at byte %1: wrote ...%2... file has ...%3..."_s.arg(at).arg(
            QString::fromLatin1(written.mid(std::max<qsizetype>(0, at - 40), 80)),
            QString::fromLatin1(bytes.mid(std::max<qsizetype>(0, at - 40), 80)))));
    }
}

void TestDataPacketWriter::escapesAndValueForms()
{
    QList<FieldDef> columns;
    columns.append({u"Memo"_s, FieldType::Memo, 0, 0, false, false});
    columns.append({u"When"_s, FieldType::DateTime, 0, 0, false, false});
    columns.append({u"Midnight"_s, FieldType::DateTime, 0, 0, false, false});
    columns.append({u"At"_s, FieldType::Time, 0, 0, false, false});
    columns.append({u"Ratio"_s, FieldType::Float, 0, 0, false, false});
    columns.append({u"Amount"_s, FieldType::Bcd, 32, 2, false, false});
    columns.append({u"Ok"_s, FieldType::Boolean, 0, 0, false, false});
    columns.append({u"Empty"_s, FieldType::Text, 20, 0, false, false});
    columns.append({u"Null"_s, FieldType::Text, 20, 0, false, false});
    DataPacket packet(columns);
    const quint32 row = packet.appendRow();
    packet.cell(row, 0) = u"a&b'c\"d<e>f\r\ng\th\\i é€\x1b"_s;
    packet.cell(row, 1) = QDateTime(QDate(1995, 2, 2), QTime(1, 5, 3, 7), Qt::UTC);
    packet.cell(row, 2) = QDateTime(QDate(1988, 4, 12), QTime(0, 0), Qt::UTC);
    packet.cell(row, 3) = QTime(10, 0);
    packet.cell(row, 4) = 90.15748031496059;
    packet.cell(row, 5) = 646.0;
    packet.cell(row, 6) = false;
    packet.cell(row, 7) = QString(u""_s);
    packet.params.append({u"LCID"_s, u"1043"_s});

    const QByteArray written = DataPacketWriter::write(packet, DataPacketFormat::Xml);
    QVERIFY(written.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"));
    QVERIFY(written.contains("<PARAMS LCID=\"1043\"/>"));
    QVERIFY(written.contains("<FIELD attrname=\"Amount\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"32\"/>"));
    QVERIFY2(
        written.contains(
            "<ROW Memo=\"a&amp;b&apos;c&quot;d&lt;e&gt;f&#013;&#010;g&#009;h&#092;i &#233;&#8364;&#027;\" "
            "When=\"19950202T01:05:03007\" Midnight=\"19880412\" At=\"10:00:00000\" "
            "Ratio=\"90.15748031496059\" Amount=\"646.00\" Ok=\"FALSE\" Empty=\"\"/>"),
        written.constData());
    QVERIFY(!written.contains('\n'));

    const auto reread = DataPacketReader::read(written, u"written"_s);
    for (int c = 0; c < packet.columnCount(); ++c)
        QCOMPARE(reread->cell(0, c), packet.cell(row, c));
}

void TestDataPacketWriter::utf8FormatKeepsTextRaw()
{
    DataPacket packet({{u"Nome"_s, FieldType::Text, 50, 0, false, false}});
    packet.cell(packet.appendRow(), 0) = u"João de Muriaé"_s;
    const QByteArray written = DataPacketWriter::write(packet, DataPacketFormat::XmlUtf8);
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  "));
    QVERIFY(written.contains(u"Nome=\"João de Muriaé\""_s.toUtf8()));
    QCOMPARE(DataPacketReader::read(written, u"utf8"_s)->format, DataPacketFormat::XmlUtf8);
}

void TestDataPacketWriter::unwritableFileIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"no/such/folder/x.xml"_s);
    try {
        DataPacketWriter::writeFile(path, DataPacket(QList<FieldDef>()), DataPacketFormat::Xml);
        QFAIL("the write was reported as done");
    } catch (const TableError &e) {
        QCOMPARE(e.kind(), TableError::Kind::FileError);
        QVERIFY(e.message().contains(path));
    }
}

QTEST_GUILESS_MAIN(TestDataPacketWriter)
#include "tst_DataPacketWriter.moc"
