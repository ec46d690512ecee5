/*
 * Tests for loading, checking and rewriting data packets. Each test loads a sample packet from the
 * test data directory, or builds a packet as bytes or as a temporary file. It reads the packet
 * through ClientTable::LoadFromFile or DataPacketReader::read, then compares cells, field types,
 * parameters and error reports. Round-trip cases save with DataPacketWriter and reload, so that
 * writing and reading again must change nothing. Failure cases go through loadFailure, which
 * returns the kind of the thrown TableError and writes its message, and several then check that
 * the table kept its earlier records and cursor.
 */
#include "tables/ClientTable.h"
#include "tables/ColumnStore.h"
#include "tables/TableError.h"
#include "tables/datapacket/DataPacketReader.h"
#include "tables/datapacket/DataPacketWriter.h"
#include "tables/datapacket/PacketFieldTypes.h"
#include "tests/support/NonRegularFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the path of a sample packet by appending name to the data directory that NX_TEST_DATA_DIR
// fixes at build time; whether the file exists is not checked here.
QString corpus(const QString &name)
{
    return QStringLiteral(NX_TEST_DATA_DIR "/datapackets/") + name;
}

// Every record of a table as text lines, for comparing two loads.
QStringList dump(ClientTable &table)
{
    // Walks from First until Eof, so the cursor ends past the last record; a caller that needs a
    // current record afterwards must position it again.
    QStringList lines;
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList cells;
        // A null cell is written as <null>, so a null and an empty string give different lines;
        // every other value goes through QVariant::toString.
        for (Field *field : table.Fields())
            cells.append(field->IsNull() ? u"<null>"_s : field->Value().toString());
        // One line per record in cursor order, so comparing two dumps also checks that the records
        // come in the same order.
        lines.append(cells.join(u'|'));
    }
    return lines;
}

// Tries the load and reports how it failed. A TableError yields its kind, and its text is stored
// through message, which must point to a QString. When the load succeeds, Kind::Closed is returned
// as the no-error marker and message is left as it was; the unique-key rows with no violation rely
// on that marker.
TableError::Kind loadFailure(ClientTable &table, const QString &file, QString *message)
{
    try {
        table.LoadFromFile(file);
    } catch (const TableError &e) {
        *message = e.message();
        return e.kind();
    }
    return TableError::Kind::Closed;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name, which QTest runs once per row.
class TestDataPacketReader : public QObject
{
    Q_OBJECT
private slots:
    void corpusRoundTrips_data();
    void corpusRoundTrips();
    void valuesOfEveryCorpusType();
    void fieldTypesReadAsTheWriterNamesThem();
    void windows1252FileWithoutDeclaration();
    void changeLogLeavesTheCurrentRecords();
    void indentedPacketReads();
    void malformedFileNamesLineAndColumn();
    void missingColumnNamesFieldAndFile();
    void failedLoadLeavesTableAsItWas();
    void badValuesAreRefused_data();
    void badValuesAreRefused();
    void secondMetadataIsRefused_data();
    void secondMetadataIsRefused();
    void absurdSizesAreRefused_data();
    void absurdSizesAreRefused();
    void tooManyColumnsOrBytesAreRefused();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void nulBytesAfterThePacketAreAnError();
    void emptyCellsCostNoStorage();
    void controlReferencesAndPrivateUseRoundTrip_data();
    void controlReferencesAndPrivateUseRoundTrip();
    void manyControlReferencesRead();
    void encodingErrorsSayWhy_data();
    void encodingErrorsSayWhy();
    void uniqueKeyCheckSeesEveryPair_data();
    void uniqueKeyCheckSeesEveryPair();

private:
    // Holds every file the tests write and is removed with the test object; tests reuse names in
    // it, but each rewrites its file before loading it.
    QTemporaryDir m_dir;
};

// Each row gives a sample file and the record and column counts expected after loading; the row
// names note what the file exercises, such as a change log, a Windows-1252 encoding, BCD values or
// no rows at all.
void TestDataPacketReader::corpusRoundTrips_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("columns");

    QTest::newRow("customer") << u"emb-demos_customer.xml"_s << 55 << 13;
    QTest::newRow("reservat") << u"emb-demos_reservat.xml"_s << 100 << 11;
    QTest::newRow("orders") << u"emb-demos_orders.xml"_s << 205 << 21;
    QTest::newRow("items") << u"emb-demos_items.xml"_s << 945 << 5;
    QTest::newRow("clients") << u"emb-demos_clients.xml"_s << 5 << 17;
    QTest::newRow("drtre001 utf-8, change log") << u"drtre001_TestTable.xml"_s << 3 << 10;
    QTest::newRow("tgbalbino utf-8, change log") << u"tgbalbino_clientes.xml"_s << 1 << 13;
    QTest::newRow("itasouza bcd") << u"itasouza_ClientDataSet_temp.xml"_s << 2 << 3;
    QTest::newRow("bartbk windows-1252, change log") << u"bartbk_dados.xml"_s << 4 << 3;
    // A packet with field definitions but no rows must still give all 7 columns and zero records.
    QTest::newRow("ripkepiccoli empty") << u"ripkepiccoli_Dados.xml"_s << 0 << 7;
}

void TestDataPacketReader::corpusRoundTrips()
{
    QFETCH(QString, file);
    QFETCH(int, records);
    QFETCH(int, columns);

    ClientTable table(u"cdsAny"_s);
    table.LoadFromFile(corpus(file));
    QCOMPARE(table.RecordCount(), records);
    QCOMPARE(table.Fields().size(), columns);
    // Taken once, before any saving, so that both writer formats are compared with the first load
    // rather than with each other.
    const QStringList original = dump(table);

    // Each format must reload to the same dump, the same number of stored columns and the same
    // packet parameters as the table it was saved from.
    for (const DataPacketFormat format : {DataPacketFormat::Xml, DataPacketFormat::XmlUtf8}) {
        // Both formats write to the same path, so each reload reads only the file that was just
        // written.
        const QString saved = m_dir.filePath(file);
        table.SaveToFile(saved, format);
        ClientTable reloaded(u"cdsAny"_s);
        reloaded.LoadFromFile(saved);
        QCOMPARE(dump(reloaded), original);
        QCOMPARE(reloaded.storedColumns().size(), columns);
        QCOMPARE(reloaded.packetParams(), table.packetParams());
    }
}

void TestDataPacketReader::valuesOfEveryCorpusType()
{
    ClientTable customer;
    customer.LoadFromFile(corpus(u"emb-demos_customer.xml"_s));
    // Looked up in a letter case different from the one FieldByName uses on the next line, so this
    // also checks that field lookup ignores case.
    QVERIFY(customer.FindField(u"custno"_s));
    QCOMPARE(customer.FieldByName(u"CustNo"_s)->Value(), QVariant(1221.0));
    // The expected date and time are built as a UTC moment.
    QCOMPARE(customer.FieldByName(u"LastInvoiceDate"_s)->AsDateTime(),
             QDateTime(QDate(1995, 2, 2), QTime(1, 5, 3), Qt::UTC));
    // The second customer has no Addr2, and the absent value must read as null rather than as an
    // empty string.
    customer.Next();
    QVERIFY(customer.FieldByName(u"Addr2"_s)->IsNull());

    ClientTable reservat;
    reservat.LoadFromFile(corpus(u"emb-demos_reservat.xml"_s));
    QCOMPARE(reservat.FieldByName(u"ResNo"_s)->DataType(), FieldType::AutoInc);
    QCOMPARE(reservat.FieldByName(u"Amt_Paid"_s)->DataType(), FieldType::Currency);
    QCOMPARE(reservat.FieldByName(u"Pay_Notes"_s)->DataType(), FieldType::Memo);
    QCOMPARE(reservat.FieldByName(u"Card_Exp"_s)->Value(), QVariant(QDate(1996, 11, 30)));
    // Only the type is checked: a Boolean cell must come back as a bool, whatever its value.
    QCOMPARE(reservat.FieldByName(u"Paid"_s)->Value().metaType(), QMetaType::fromType<bool>());

    ClientTable clients;
    clients.LoadFromFile(corpus(u"emb-demos_clients.xml"_s));
    // Binary cells come back as their stored bytes; only a fixed four-byte prefix and the two
    // bytes at offset 8 are compared, not the whole image.
    const QByteArray image = clients.FieldByName(u"IMAGE"_s)->Value().toByteArray();
    QVERIFY(image.startsWith(QByteArray("\x01\x00\x00\x01", 4)));
    QCOMPARE(image.mid(8, 2), QByteArray("BM"));

    ClientTable bcd;
    bcd.LoadFromFile(corpus(u"itasouza_ClientDataSet_temp.xml"_s));
    // The first record of this file has no id, so the field reads as null.
    QVERIFY(bcd.FieldByName(u"id"_s)->IsNull());
    QCOMPARE(bcd.FieldByName(u"valor"_s)->AsFloat(), 646.0);
    // Read straight through DataPacketReader and written as plain XML, the value must come out as
    // 646.00, although AsFloat gives just 646.0.
    QVERIFY(DataPacketWriter::write(*DataPacketReader::readFile(corpus(u"itasouza_ClientDataSet_temp.xml"_s)),
                                    DataPacketFormat::Xml)
                .contains("valor=\"646.00\""));

    ClientTable japanese;
    japanese.LoadFromFile(corpus(u"drtre001_TestTable.xml"_s));
    // A field name made of full-width characters, read from a UTF-8 file, must be found exactly as
    // written.
    QVERIFY(japanese.FindField(u"Ｎｏ"_s));
}

void TestDataPacketReader::windows1252FileWithoutDeclaration()
{
    ClientTable table;
    table.LoadFromFile(corpus(u"bartbk_dados.xml"_s));
    // found stays true once set, so the loop only asks whether any record holds the phrase.
    bool found = false;
    for (table.First(); !table.Eof(); table.Next())
        found = found || table.FieldByName(u"Programa"_s)->AsString().contains(u"“última execução”"_s);
    QVERIFY(found);

    // Written as plain XML, the same text comes back as numeric references that any reader accepts.
    const QString saved = m_dir.filePath(u"ansi.xml"_s);
    table.SaveToFile(saved, DataPacketFormat::Xml);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each non-ASCII character of the phrase becomes a decimal reference, while the ASCII letters
    // stay as they are.
    QVERIFY(bytes.contains("&#8220;&#250;ltima execu&#231;&#227;o&#8221;"));
    // Line breaks inside values are written as three-digit references too, not as raw bytes.
    QVERIFY(bytes.contains("&#013;&#010;"));
    // Every byte of the plain-XML output must be below 0x80.
    for (const char c : bytes)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
}

void TestDataPacketReader::changeLogLeavesTheCurrentRecords()
{
    ClientTable table;
    table.LoadFromFile(corpus(u"bartbk_dados.xml"_s));
    QStringList ids;
    for (table.First(); !table.Eof(); table.Next())
        ids.append(table.FieldByName(u"Id"_s)->AsString());
    // 34 rows hold every version; records 1 to 4 were deleted, 5, 6 and 8 show their newest version in the
    // place of their first one, and 7 was inserted and never changed.
    QCOMPARE(ids, QStringList({u"5"_s, u"6"_s, u"7"_s, u"8"_s}));
    // The first visible record is Id 5, and its Descricao must be the newest version, not the one
    // first logged.
    table.First();
    QCOMPARE(table.FieldByName(u"Descricao"_s)->AsString(), u"Ex IF"_s);
    table.Last();
    QCOMPARE(table.FieldByName(u"Descricao"_s)->AsString(), u"prova"_s);
    // After the log has been applied, no CHANGE_LOG entry remains among the packet parameters.
    const auto params = table.packetParams();
    QVERIFY(
        std::none_of(params.begin(), params.end(), [](const auto &p) { return p.first == u"CHANGE_LOG"; }));
}

void TestDataPacketReader::indentedPacketReads()
{
    // Whitespace between elements must be skipped. The packet also has a field whose fieldname
    // differs from its attrname, character references inside a value, and a row that gives only
    // one of the three attributes.
    const QByteArray packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<DATAPACKET Version=\"2.0\">\n"
        "  <METADATA>\n"
        "    <FIELDS>\n"
        "      <FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/>\n"
        "      <FIELD fieldname=\"Length (cm)\" attrname=\"Length__cm_\" fieldtype=\"r8\"/>\n"
        "      <FIELD attrname=\"Start\" fieldtype=\"time\"/>\n"
        "    </FIELDS>\n"
        "    <PARAMS LCID=\"1043\"/>\n"
        "  </METADATA>\n"
        "  <ROWDATA>\n"
        "    <ROW Name=\"a&#092;b&#009;c\" Length__cm_=\"8.5\" Start=\"10:00:00000\"/>\n"
        "    <ROW Name=\"\"/>\n"
        "  </ROWDATA>\n"
        "</DATAPACKET>\n";
    const auto data = DataPacketReader::read(packet, u"indented"_s);
    QCOMPARE(data->rowCount(), 2u);
    // columns() carries the display name from fieldname, while the ROW attributes are matched by
    // attrname.
    QCOMPARE(data->columns()[1].name, u"Length (cm)"_s);
    QCOMPARE(data->cell(0, 0), QVariant(u"a\\b\tc"_s));
    QCOMPARE(data->cell(0, 1), QVariant(8.5));
    QCOMPARE(data->cell(0, 2), QVariant(QTime(10, 0)));
    // An attribute given as empty reads as an empty string, while an attribute that is left out
    // reads as an invalid QVariant.
    QCOMPARE(data->cell(1, 0), QVariant(QString()));
    QVERIFY(!data->cell(1, 1).isValid());

    // The writer drops the indentation and puts the rows side by side, but keeps the fieldname and
    // attrname pair, the references and the time text as they were read.
    const QByteArray written = DataPacketWriter::write(*data, DataPacketFormat::Xml);
    QVERIFY(written.contains("<FIELD fieldname=\"Length (cm)\" attrname=\"Length__cm_\" fieldtype=\"r8\"/>"));
    QVERIFY(written.contains(
        "<ROW Name=\"a&#092;b&#009;c\" Length__cm_=\"8.5\" Start=\"10:00:00000\"/><ROW Name=\"\"/>"));
}

void TestDataPacketReader::malformedFileNamesLineAndColumn()
{
    const QString path = m_dir.filePath(u"broken.xml"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second ROW has no closing '/>' and sits on the fourth line of the file, so the error
    // must begin with path:4:.
    file.write("<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n"
               "<FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA>\n"
               "<ROW A=\"1\"/><ROW A=\"2\"</ROWDATA></DATAPACKET>");
    file.close();

    ClientTable table;
    QString message;
    QCOMPARE(loadFailure(table, path, &message), TableError::Kind::FormatError);
    QVERIFY2(message.startsWith(path + u":4:"_s), qPrintable(message));
}

void TestDataPacketReader::missingColumnNamesFieldAndFile()
{
    // Fields are declared before loading, and MemberID is not a column of the customer file, so
    // the load must fail naming that field and the file.
    ClientTable table(u"cdsLookup"_s);
    table.addField(u"CustNo"_s, FieldType::Float);
    table.addField(u"MemberID"_s, FieldType::Text, 20);
    QString message;
    const QString path = corpus(u"emb-demos_customer.xml"_s);
    QCOMPARE(loadFailure(table, path, &message), TableError::Kind::FieldNotFound);
    QVERIFY2(message.contains(u"'MemberID'"_s) && message.contains(path), qPrintable(message));
    // A table that was not open before the failed load stays closed.
    QVERIFY(!table.Active());
}

void TestDataPacketReader::failedLoadLeavesTableAsItWas()
{
    // The table is loaded with declared fields and an index, and is then given two loads that must
    // fail, each of which must leave its records and its cursor unchanged.
    ClientTable table(u"cdsItems"_s);
    table.addField(u"OrderNo"_s, FieldType::Float);
    table.addField(u"Qty"_s, FieldType::Int32);
    table.addIndexDef(u"ByOrder"_s, u"OrderNo"_s);
    table.setIndexName(u"ByOrder"_s);
    table.LoadFromFile(corpus(u"emb-demos_items.xml"_s));
    // FindKey and then Next put the cursor on the second item of order 1004; dump moves the
    // cursor, so the same position is set again below before the failing loads.
    table.FindKey({1004});
    table.Next();
    const QStringList before = dump(table);
    table.FindKey({1004});
    table.Next();

    QString message;
    QCOMPARE(loadFailure(table, corpus(u"emb-demos_customer.xml"_s), &message),
             TableError::Kind::FieldNotFound);
    // A file that does not exist fails as FileError before anything is parsed.
    QCOMPARE(loadFailure(table, m_dir.filePath(u"missing.xml"_s), &message), TableError::Kind::FileError);
    QVERIFY(table.Active());
    // The cursor must be back on the same record, the second item of order 1004 with quantity 10,
    // not only the same set of records.
    QCOMPARE(table.FieldByName(u"OrderNo"_s)->AsInteger(), 1004);
    QCOMPARE(table.FieldByName(u"Qty"_s)->AsInteger(), 10);
    QCOMPARE(dump(table), before);
}

void TestDataPacketReader::badValuesAreRefused_data()
{
    // Each row is one ROW checked against fields N (i4), D (date) and B (boolean), together with a
    // fragment the error message must contain.
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << QByteArray("<ROW N=\"x1\"/>") << u"'x1' is not a valid int32 value"_s;
    QTest::newRow("date") << QByteArray("<ROW D=\"1996-06-15\"/>") << u"not a valid date value"_s;
    QTest::newRow("Boolean") << QByteArray("<ROW B=\"yes\"/>") << u"not a valid Boolean value"_s;
    // An attribute with no matching FIELD is refused rather than ignored.
    QTest::newRow("unknown column") << QByteArray("<ROW Q=\"1\"/>") << u"'Q' that no FIELD declares"_s;
}

void TestDataPacketReader::badValuesAreRefused()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, expected);
    // The whole packet is on one line, so every message must start with bad.xml:1:.
    const QByteArray packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
        "<FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"D\" fieldtype=\"date\"/>"
        "<FIELD attrname=\"B\" fieldtype=\"boolean\"/></FIELDS><PARAMS/></METADATA><ROWDATA>" +
        row + "</ROWDATA></DATAPACKET>";
    try {
        DataPacketReader::read(packet, u"bad.xml"_s);
        QFAIL("the packet was accepted");
    } catch (const TableError &e) {
        QCOMPARE(e.kind(), TableError::Kind::FormatError);
        QVERIFY2(e.message().startsWith(u"bad.xml:1:"_s) && e.message().contains(expected),
                 qPrintable(e.message()));
    }
}

void TestDataPacketReader::secondMetadataIsRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The same METADATA is repeated before the rows or after them, or the ROWDATA is repeated;
    // each must be refused.
    const QByteArray metadata =
        "<METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"B\" "
        "fieldtype=\"string\" WIDTH=\"5\"/></FIELDS><PARAMS/></METADATA>";
    const QByteArray rows = "<ROWDATA><ROW A=\"1\" B=\"x\"/><ROW A=\"2\"/></ROWDATA>";
    QTest::newRow("before ROWDATA") << metadata + metadata + rows << u"a second METADATA element"_s;
    QTest::newRow("after ROWDATA") << metadata + rows + metadata << u"a second METADATA element"_s;
    // For a repeated ROWDATA only the element name is required in the message.
    QTest::newRow("a second ROWDATA") << metadata + rows + rows << u"ROWDATA"_s;
}

void TestDataPacketReader::secondMetadataIsRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(u"second.xml"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">" + body +
               "</DATAPACKET>");
    file.close();

    ClientTable table;
    // Loading a good file first lets the test check that a refused packet leaves the earlier
    // records in place.
    table.LoadFromFile(corpus(u"emb-demos_items.xml"_s));
    const QStringList before = dump(table);
    QString message;
    QCOMPARE(loadFailure(table, path, &message), TableError::Kind::FormatError);
    QVERIFY2(message.startsWith(path + u":2:"_s) && message.contains(expected), qPrintable(message));
    QCOMPARE(dump(table), before);
}

void TestDataPacketReader::absurdSizesAreRefused_data()
{
    // Each row is a FIELD whose DECIMALS or WIDTH is negative, too large or not a number; every
    // one must be refused with a message naming field V.
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("DECIMALS of two thousand million")
        << QByteArray("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2000000000\" WIDTH=\"32\"/>");
    QTest::newRow("negative DECIMALS")
        << QByteArray("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"-2\"/>");
    QTest::newRow("WIDTH beyond a whole number")
        << QByteArray("<FIELD attrname=\"V\" fieldtype=\"string\" WIDTH=\"99999999999\"/>");
    QTest::newRow("WIDTH of a thousand million")
        << QByteArray("<FIELD attrname=\"V\" fieldtype=\"string\" WIDTH=\"1000000000\"/>");
    QTest::newRow("WIDTH that is no number")
        << QByteArray("<FIELD attrname=\"V\" fieldtype=\"string\" WIDTH=\"wide\"/>");
}

void TestDataPacketReader::absurdSizesAreRefused()
{
    QFETCH(QByteArray, field);
    const QByteArray packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
        "<FIELDS>" +
        field +
        "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW V=\"1.5\"/>"
        "</ROWDATA></DATAPACKET>";
    try {
        DataPacketReader::read(packet, u"sizes.xml"_s);
        QFAIL("the packet was accepted");
    } catch (const TableError &e) {
        QCOMPARE(e.kind(), TableError::Kind::FormatError);
        QVERIFY2(e.message().startsWith(u"sizes.xml:1:"_s) && e.message().contains(u"field 'V'"_s),
                 qPrintable(e.message()));
    }
}

void TestDataPacketReader::tooManyColumnsOrBytesAreRefused()
{
    QByteArray fields;
    // The loop runs up to and including kMaxColumns, so the packet declares one field more than
    // the limit allows.
    for (int i = 0; i <= DataPacketReader::kMaxColumns; ++i)
        fields += "<FIELD attrname=\"C" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
    try {
        DataPacketReader::read(
            "<DATAPACKET><METADATA><FIELDS>" + fields + "</FIELDS></METADATA></DATAPACKET>", u"wide.xml"_s);
        QFAIL("the packet was accepted");
    } catch (const TableError &e) {
        // The message must name the limit as 4096.
        QVERIFY2(e.message().contains(u"more than 4096 fields"_s), qPrintable(e.message()));
    }

    // A sparse file: as large as the limit allows and one byte more, yet it takes no room on disk.
    const QString path = m_dir.filePath(u"huge.xml"_s);
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // resize extends the file without writing any data, so a file one byte over kMaxFileBytes
    // takes no disk space; it must be refused as a FileError that names the path and says the file
    // is larger than allowed.
    QVERIFY(huge.resize(DataPacketReader::kMaxFileBytes + 1));
    huge.close();
    ClientTable table;
    QString message;
    QCOMPARE(loadFailure(table, path, &message), TableError::Kind::FileError);
    QVERIFY2(message.contains(path) && message.contains(u"larger than"_s), qPrintable(message));
}

void TestDataPacketReader::emptyCellsCostNoStorage()
{
    // 1,000 columns and 20,000 rows that hold nothing, and one value in the last column.
    QByteArray packet = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < 1000; ++i)
        packet += "<FIELD attrname=\"C" + QByteArray::number(i) + "\" fieldtype=\"string\" WIDTH=\"20\"/>";
    packet += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (int i = 0; i < 20000; ++i)
        packet += "<ROW/>";
    // Only this last row sets a value, and it does so in the last column.
    packet += "<ROW C999=\"last\"/></ROWDATA></DATAPACKET>";
    const auto data = DataPacketReader::read(packet, u"empty.xml"_s);
    QCOMPARE(data->rowCount(), 20001u);
    QCOMPARE(data->cell(20000, 999), QVariant(u"last"_s));
    // The row before it has no value in that column, so its cell is an invalid QVariant rather
    // than an empty string.
    QVERIFY(!data->cell(19999, 999).isValid());
    // One QVariant a cell took 640 MB here; now the only column that holds a value costs a few bytes a
    // row, and the 999 others nothing.
    QVERIFY2(data->storageBytes() < 256 * 1024, qPrintable(QString::number(data->storageBytes())));
}

void TestDataPacketReader::controlReferencesAndPrivateUseRoundTrip_data()
{
    // The writer format is kept as an int in the data table and turned back into a
    // DataPacketFormat when the test writes.
    QTest::addColumn<int>("format");
    QTest::newRow("Windows-1252") << int(DataPacketFormat::Xml);
    QTest::newRow("UTF-8") << int(DataPacketFormat::XmlUtf8);
}

void TestDataPacketReader::controlReferencesAndPrivateUseRoundTrip()
{
    QFETCH(int, format);
    // Values mix control-character references, private-use characters given as raw UTF-8 bytes, an
    // escaped ampersand and a '&#' that no digit follows; first and second are what the two rows
    // must read as.
    const QByteArray packet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET "
        "Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"T\" fieldtype=\"string\" "
        "WIDTH=\"50\"/></FIELDS><PARAMS NOTE=\"a&#001;b&#027;\"/></METADATA><ROWDATA>"
        "<ROW T=\"&#001;\xEF\x9C\x81&#031;\xEF\x9C\x9F&amp;#1\"/><ROW T=\"&#\xEF\x9C\x80\"/>"
        "</ROWDATA></DATAPACKET>";
    const QString first = u"\x01\uF701\x1F\uF71F&#1"_s;
    const QString second = u"&#\uF700"_s;
    // PARAMS attributes get the same reference decoding as cells, so NOTE must read with its two
    // control characters.
    const QList<std::pair<QString, QString>> params{{u"NOTE"_s, u"a\x01"
                                                                u"b\x1b"_s}};
    auto data = DataPacketReader::read(packet, u"private.xml"_s);
    QCOMPARE(data->cell(0, 0), QVariant(first));
    QCOMPARE(data->cell(1, 0), QVariant(second));
    QCOMPARE(data->params, params);

    // Written in either format and read back, the same text and parameters must come out, so what
    // the writer emits for these characters has to decode to them again.
    const QByteArray written = DataPacketWriter::write(*data, DataPacketFormat(format));
    data = DataPacketReader::read(written, u"written.xml"_s);
    QCOMPARE(data->cell(0, 0), QVariant(first));
    QCOMPARE(data->cell(1, 0), QVariant(second));
    QCOMPARE(data->params, params);
}

void TestDataPacketReader::manyControlReferencesRead()
{
    // Tens of thousands of control references, and a '&#' without ';' among them, read in one pass.
    QByteArray value;
    // Every thousandth item, where i is 0, 1000 and so on, is a bare '&#', 40 in all; the other
    // 39,960 items each read as one character 1.
    for (int i = 0; i < 40000; ++i)
        value += i % 1000 == 0 ? "&#" : "&#001;";
    // The field is bin.hex with SUBTYPE Text, and its single cell must read as text holding the
    // decoded characters.
    const QByteArray packet = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"M\" fieldtype=\"bin.hex\" "
                              "SUBTYPE=\"Text\"/></FIELDS></METADATA><ROWDATA><ROW M=\"" +
                              value + "\"/></ROWDATA></DATAPACKET>";
    const auto data = DataPacketReader::read(packet, u"controls.xml"_s);
    const QString text = data->cell(0, 0).toString();
    QCOMPARE(text.count(u'\x01'), 39960);
    QCOMPARE(text.count(u"&#"_s), 40);
}

void TestDataPacketReader::encodingErrorsSayWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // Every row reuses this packet, whose cell holds byte 0xE9, a byte that cannot start a valid
    // UTF-8 sequence in that position.
    const QByteArray packet =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"T\" fieldtype=\"string\" "
        "WIDTH=\"9\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW T=\"caf\xE9\"/></ROWDATA>"
        "</DATAPACKET>";
    QTest::newRow("invalid UTF-8 under a UTF-8 declaration")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packet << u"encoding.xml:2:"_s;
    QTest::newRow("unknown encoding") << "<?xml version=\"1.0\" encoding=\"x-mac-klingon\"?>" + packet
                                      << u"the encoding 'x-mac-klingon' is unknown"_s;
    // Bytes that begin with a UTF-16 byte-order mark must be refused with a message naming UTF-16.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE<\0D\0", 6) << u"UTF-16"_s;
    // A UTF-8 byte-order mark in front of a windows-1252 declaration, which the message must
    // report as a byte-order mark conflict.
    QTest::newRow("byte-order mark against the declaration")
        << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + packet << u"byte-order mark"_s;
}

void TestDataPacketReader::encodingErrorsSayWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    try {
        DataPacketReader::read(bytes, u"encoding.xml"_s);
        QFAIL("the packet was accepted");
    } catch (const TableError &e) {
        QCOMPARE(e.kind(), TableError::Kind::FormatError);
        // The message must give the real cause, not a general report that no DATAPACKET element
        // was found.
        QVERIFY2(e.message().contains(expected) && !e.message().contains(u"no DATAPACKET"_s),
                 qPrintable(e.message()));
    }
}

void TestDataPacketReader::uniqueKeyCheckSeesEveryPair_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("violation");

    // Keys are given in file order. Sorted, 5 1 3 1 becomes 1 1 3 5, with the equal pair first,
    // and 5 1 5 3 becomes 1 3 5 5, with the equal pair last, so the check must compare every
    // neighbouring pair, ends included.
    QTest::newRow("only the first two sorted keys equal") << QByteArray("5 1 3 1") << true;
    QTest::newRow("only the last two sorted keys equal") << QByteArray("5 1 5 3") << true;
    QTest::newRow("all different") << QByteArray("5 1 4 3") << false;
}

void TestDataPacketReader::uniqueKeyCheckSeesEveryPair()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, violation);
    QByteArray rows;
    for (const QByteArray &key : keys.split(' '))
        rows += "<ROW K=\"" + key + "\"/>";
    const QString path = m_dir.filePath(u"keys.xml"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"K\" "
               "fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA>" +
               rows + "</ROWDATA></DATAPACKET>");
    file.close();

    ClientTable table;
    // Declaring a unique index before loading makes the load check the keys, and a violation must
    // leave the table inactive.
    table.addIndexDef(u"ByKey"_s, u"K"_s, IndexDef::Unique);
    QString message;
    QCOMPARE(loadFailure(table, path, &message),
             violation ? TableError::Kind::KeyViolation : TableError::Kind::Closed);
    QCOMPARE(table.Active(), !violation);
}

void TestDataPacketReader::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<nonregular::Kind>("kind");
    // One row for each kind of non-regular file that the shared helper can make.
    nonregular::addRows();
}

void TestDataPacketReader::refusesWhatIsNotARegularFile()
{
    QFETCH(nonregular::Kind, kind);
    // A fresh directory for each row, so each kind is made at the same name without meeting one
    // left by an earlier row.
    const QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"Members.xml"_s);
    QVERIFY(nonregular::make(kind, path));
    ClientTable table;
    QString message;
    // Whatever the kind, the load must fail as FileError with a message naming the path.
    QCOMPARE(loadFailure(table, path, &message), TableError::Kind::FileError);
    QVERIFY2(message.contains(path), qPrintable(message));
}

// A packet followed by a gigabyte of NUL bytes (a sparse file, so it takes no room on disk) is
// refused at the first of them instead of being loaded.
void TestDataPacketReader::nulBytesAfterThePacketAreAnError()
{
    const QByteArray packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
        "<FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"1\"/></ROWDATA></DATAPACKET>\n";
    const QString path = m_dir.filePath(u"padded.xml"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(packet), packet.size());
    QVERIFY(file.resize(packet.size() + 1000000000));
    file.close();
    ClientTable table;
    QString message;
    QCOMPARE(loadFailure(table, path, &message), TableError::Kind::FormatError);
    QVERIFY2(message.startsWith(path + u":2:1: a NUL byte"_s), qPrintable(message));
}

void TestDataPacketReader::fieldTypesReadAsTheWriterNamesThem()
{
    int types = 0;
    for (const PacketFieldType &row : PacketFieldTypes::all()) {
        // For every row, of() must return that very row object, and read() must turn its fieldType
        // and subtype names back into its type.
        QCOMPARE(&PacketFieldTypes::of(row.type), &row);
        QCOMPARE(PacketFieldTypes::read(row.fieldType, row.subtype), row.type);
        ++types;
    }
    // The number of rows must equal int(FieldType::TypedBinary) + 1.
    QCOMPARE(types, int(FieldType::TypedBinary) + 1);
    // A SUBTYPE that names no other type of its fieldtype; Autoinc in any case, Money only as written.
    QCOMPARE(PacketFieldTypes::read("i4", "autoinc"), FieldType::AutoInc);
    QCOMPARE(PacketFieldTypes::read("i4", "Other"), FieldType::Int32);
    QCOMPARE(PacketFieldTypes::read("r8", "money"), FieldType::Float);
    QCOMPARE(PacketFieldTypes::read("bin.hex", ""), FieldType::Blob);
    QCOMPARE(PacketFieldTypes::read("string", "Text"), FieldType::Text);
    // A fieldtype name that is unknown, or that differs only in letter case from a known one,
    // gives a false result.
    QVERIFY(!PacketFieldTypes::read("nested", ""));
    QVERIFY(!PacketFieldTypes::read("String", ""));
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestDataPacketReader)
#include "tst_DataPacketReader.moc"
