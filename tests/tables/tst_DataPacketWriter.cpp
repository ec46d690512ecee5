/*
 * Checks the data-packet writer against its reader. Sample packet files that DataPacketReader
 * reads must be written back byte for byte. Hand-built ColumnStore packets must give the expected
 * XML text and read back to the same cells. Packets whose field names, values or parameter names
 * could not be read back must be refused with a TableError of kind FileError that names the
 * offending item. File writes go through DataPacketWriter::writeFile and ClientTable::SaveToFile;
 * a save under a lowered file-size limit must fail and leave the earlier file as the only file in
 * the folder.
 */
#include "tables/ClientTable.h"
#include "tables/ColumnStore.h"
#include "tables/TableError.h"
#include "tables/datapacket/DataPacketReader.h"
#include "tables/datapacket/DataPacketWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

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
    void saveOnAFullDiskFailsAndKeepsTheOldFile();
    void whatCannotReadBackIsRefused_data();
    void whatCannotReadBackIsRefused();
    void namesReadBackAsWritten();
};

void TestDataPacketWriter::delphiFilesAreWrittenByteForByte_data()
{
    QTest::addColumn<QString>("file");
    // The format is carried as an int and cast back to DataPacketFormat in the test.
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
    // NX_TEST_DATA_DIR must expand to a string literal, because it is joined to the folder by
    // literal concatenation.
    QFile original(QStringLiteral(NX_TEST_DATA_DIR "/datapackets/") + file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    // The comparison is on raw bytes, so the header, attribute order, escapes and spacing all have
    // to match the file exactly.
    const QByteArray written =
        DataPacketWriter::write(*DataPacketReader::read(bytes, file), DataPacketFormat(format));
    if (written != bytes) {
        // Finds the first differing byte; if one array is a prefix of the other, at stops at the
        // shorter length, e.g. "abcX" against "abcY" gives 3.
        qsizetype at = 0;
        while (at < written.size() && at < bytes.size() && written[at] == bytes[at])
            ++at;
        // Shows 80 bytes starting 40 before the difference, clamped at 0; Latin-1 turns any byte
        // into one character, so the excerpt always prints.
        QFAIL(qPrintable(u"differs at byte %1: wrote ...%2... file has ...%3..."_s.arg(at).arg(
            QString::fromLatin1(written.mid(std::max<qsizetype>(0, at - 40), 80)),
            QString::fromLatin1(bytes.mid(std::max<qsizetype>(0, at - 40), 80)))));
    }
}

void TestDataPacketWriter::escapesAndValueForms()
{
    // The FieldDef values are name, type, two numbers and two flags; the Bcd column's 32 and 2
    // come out as WIDTH and DECIMALS in the expected FIELD element.
    QList<FieldDef> columns;
    columns.append({u"Memo"_s, FieldType::Memo, 0, 0, false, false});
    columns.append({u"When"_s, FieldType::DateTime, 0, 0, false, false});
    columns.append({u"Midnight"_s, FieldType::DateTime, 0, 0, false, false});
    columns.append({u"At"_s, FieldType::Time, 0, 0, false, false});
    columns.append({u"Ratio"_s, FieldType::Float, 0, 0, false, false});
    columns.append({u"Amount"_s, FieldType::Bcd, 32, 2, false, false});
    columns.append({u"Ok"_s, FieldType::Boolean, 0, 0, false, false});
    columns.append({u"Empty"_s, FieldType::Text, 20, 0, false, false});
    // This column is never given a value, so it is left out of the expected ROW, while the empty
    // string in "Empty" is written as Empty="".
    columns.append({u"Null"_s, FieldType::Text, 20, 0, false, false});
    ColumnStore packet(columns);
    const quint32 row = packet.appendRow();
    // Mixes XML specials, CR LF, tab, backslash, non-ASCII and ESC; the expected text turns the
    // five specials into named entities and the rest into decimal references padded to three
    // digits, e.g. tab as &#009;, while the euro sign needs four digits, &#8364;.
    packet.cell(row, 0) = u"a&b'c\"d<e>f\r\ng\th\\i é€\x1b"_s;
    // Date and time are joined by T, and seconds and milliseconds run together, so 3 s and 7 ms
    // become 03007.
    packet.cell(row, 1) = QDateTime(QDate(1995, 2, 2), QTime(1, 5, 3, 7), Qt::UTC);
    // A time of exactly midnight is written as the date alone, with no T part.
    packet.cell(row, 2) = QDateTime(QDate(1988, 4, 12), QTime(0, 0), Qt::UTC);
    packet.cell(row, 3) = QTime(10, 0);
    // Enough digits are written for the double to read back equal.
    packet.cell(row, 4) = 90.15748031496059;
    // Written with the two DECIMALS of its field, so 646.0 becomes 646.00, and the field type is
    // fixed.
    packet.cell(row, 5) = 646.0;
    packet.cell(row, 6) = false;
    packet.cell(row, 7) = QString(u""_s);
    // Parameters become attributes of one PARAMS element.
    packet.params.append({u"LCID"_s, u"1043"_s});

    const QByteArray written = DataPacketWriter::write(packet, DataPacketFormat::Xml);
    // In this format the header has no encoding attribute and is followed by two spaces, unlike
    // the UTF-8 header tested below.
    QVERIFY(written.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"));
    QVERIFY(written.contains("<PARAMS LCID=\"1043\"/>"));
    QVERIFY(written.contains("<FIELD attrname=\"Amount\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"32\"/>"));
    QVERIFY2(
        written.contains(
            "<ROW Memo=\"a&amp;b&apos;c&quot;d&lt;e&gt;f&#013;&#010;g&#009;h&#092;i &#233;&#8364;&#027;\" "
            "When=\"19950202T01:05:03007\" Midnight=\"19880412\" At=\"10:00:00000\" "
            "Ratio=\"90.15748031496059\" Amount=\"646.00\" Ok=\"FALSE\" Empty=\"\"/>"),
        written.constData());
    // The whole packet is a single line; the CR and LF of the memo survive only as character
    // references.
    QVERIFY(!written.contains('\n'));

    // Every column must read back equal, including the null column that was absent from ROW.
    const auto reread = DataPacketReader::read(written, u"written"_s);
    for (int c = 0; c < packet.columnCount(); ++c)
        QCOMPARE(reread->cell(0, c), packet.cell(row, c));
}

void TestDataPacketWriter::utf8FormatKeepsTextRaw()
{
    ColumnStore packet({{u"Nome"_s, FieldType::Text, 50, 0, false, false}});
    packet.cell(packet.appendRow(), 0) = u"João de Muriaé"_s;
    // In XmlUtf8, non-ASCII text is stored as raw UTF-8 bytes instead of character references.
    const QByteArray written = DataPacketWriter::write(packet, DataPacketFormat::XmlUtf8);
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  "));
    QVERIFY(written.contains(u"Nome=\"João de Muriaé\""_s.toUtf8()));
    // The reader's result reports the UTF-8 format, taken from the written packet.
    QCOMPARE(DataPacketReader::read(written, u"utf8"_s)->format, DataPacketFormat::XmlUtf8);
}

void TestDataPacketWriter::unwritableFileIsReported()
{
    QTemporaryDir dir;
    // None of the parent folders exist, so the file cannot be created.
    const QString path = dir.filePath(u"no/such/folder/x.xml"_s);
    try {
        // An empty packet is enough: the failure must come from the file, not from its content.
        DataPacketWriter::writeFile(path, ColumnStore(QList<FieldDef>()), DataPacketFormat::Xml);
        QFAIL("the write was reported as done");
    } catch (const TableError &e) {
        QCOMPARE(e.kind(), TableError::Kind::FileError);
        QVERIFY(e.message().contains(path));
    }
}

void TestDataPacketWriter::saveOnAFullDiskFailsAndKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"members.xml"_s);
    ClientTable table(u"cdsMembers"_s);
    table.addFieldDef(u"MemberID"_s, FieldType::Text, 20);
    table.CreateDataSet();
    table.Append();
    table.FieldByName(u"MemberID"_s)->setAsString(u"first"_s);
    table.Post();
    // The first save, with one row, gives the bytes the failed save must leave untouched.
    table.SaveToFile(path);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray old = saved.readAll();
    saved.close();
    // Twenty more rows make the new file far larger than the 64-byte limit set below.
    for (int i = 0; i < 20; ++i) {
        table.Append();
        table.FieldByName(u"MemberID"_s)->setAsString(u"member %1"_s.arg(i));
        table.Post();
    }

    // The disk "fills up" after 64 bytes of the new file: small enough a file that only the flush in
    // the final commit meets the full disk.
    struct rlimit saved_limit
    {
    };
    // The limit applies to the whole test process, so the current value is kept for restoring.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, it
    // makes the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_limit;
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        // If no exception is thrown, message stays empty and the check below fails.
        table.SaveToFile(path);
    } catch (const TableError &error) {
        message = error.message();
    }
    // Restored before any check, because a failing QVERIFY returns at once and would leave the
    // limit and the handler in place.
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), old);
    // Only the original file remains: a failed save leaves no other file behind in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"members.xml"_s});
}

void TestDataPacketWriter::whatCannotReadBackIsRefused_data()
{
    // fields are the column names; value fills the first cell, with a null string meaning the
    // harmless "x"; params are parameter names; named is the text the error message must contain.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("named");

    const QStringList plain{u"T"_s};
    QTest::newRow("two fields, one attribute name")
        << QStringList{u"a b"_s, u"a_b"_s} << QString() << QStringList() << u"field 'a_b'"_s;
    QTest::newRow("a field named xmlns")
        << QStringList{u"xmlns"_s} << QString() << QStringList() << u"field 'xmlns'"_s;
    QTest::newRow("a field named RowState")
        << QStringList{u"RowState"_s} << QString() << QStringList() << u"field 'RowState'"_s;
    // The _s literal keeps the embedded NUL, because its length comes from the literal.
    QTest::newRow("a NUL in a value") << plain << u"a\0b"_s << QStringList() << u"field 'T'"_s;
    // A lone high surrogate, which cannot be encoded on its own.
    QTest::newRow("half a surrogate pair in a value")
        << plain << QString(QChar(0xD800)) << QStringList() << u"field 'T'"_s;
    QTest::newRow("a param name with a backslash")
        << plain << QString() << QStringList{u"a\\b"_s} << u"parameter 'a\\b'"_s;
    QTest::newRow("a param name with a control character")
        << plain << QString() << QStringList{u"a\x01"_s} << u"parameter 'a\x01'"_s;
    // The same parameter name given twice must be refused.
    QTest::newRow("a param named twice")
        << plain << QString() << QStringList{u"LCID"_s, u"LCID"_s} << u"parameter 'LCID'"_s;
}

void TestDataPacketWriter::whatCannotReadBackIsRefused()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, value);
    QFETCH(QStringList, params);
    QFETCH(QString, named);
    QList<FieldDef> columns;
    for (const QString &name : fields)
        columns.append({name, FieldType::Text, 20, 0, false, false});
    ColumnStore packet(columns);
    packet.cell(packet.appendRow(), 0) = value.isNull() ? QVariant(u"x"_s) : QVariant(value);
    for (const QString &name : params)
        packet.params.append({name, u"1"_s});
    // Both formats must refuse, even though XmlUtf8 stores text raw.
    for (const DataPacketFormat format : {DataPacketFormat::Xml, DataPacketFormat::XmlUtf8}) {
        try {
            DataPacketWriter::write(packet, format);
            QFAIL("the packet was written");
        } catch (const TableError &error) {
            QCOMPARE(error.kind(), TableError::Kind::FileError);
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }
}

void TestDataPacketWriter::namesReadBackAsWritten()
{
    // A name with a space and one in full-width letters must come back exactly, so the writer must
    // encode names in a form the reader decodes back.
    ColumnStore packet({{u"a b"_s, FieldType::Text, 20, 0, false, false},
                        {u"Ｎｏ"_s, FieldType::Int32, 0, 0, false, false}});
    const quint32 row = packet.appendRow();
    packet.cell(row, 0) = u"x"_s;
    packet.cell(row, 1) = 7;
    // A colon in a parameter name, a backslash and a control character in values all pass; the
    // refusals above concern parameter names only.
    packet.params = {{u"p:x"_s, u"1"_s}, {u"q:x"_s, u"2\\"_s}, {u"ROUNDTRIP"_s, u"\x01"_s}};
    for (const DataPacketFormat format : {DataPacketFormat::Xml, DataPacketFormat::XmlUtf8}) {
        const auto reread = DataPacketReader::read(DataPacketWriter::write(packet, format), u"names"_s);
        QCOMPARE(reread->columns()[0].name, u"a b"_s);
        QCOMPARE(reread->columns()[1].name, u"Ｎｏ"_s);
        QCOMPARE(reread->cell(0, 0), QVariant(u"x"_s));
        QCOMPARE(reread->cell(0, 1), QVariant(7));
        QCOMPARE(reread->params, packet.params);
    }
}

QTEST_GUILESS_MAIN(TestDataPacketWriter)
#include "tst_DataPacketWriter.moc"
