/*
 * Runs nxproject's command line inside the test process through runCommandLine, then checks the
 * exit code and the printed text of the show, convert, check and help commands and of --version.
 * The input files come from the test data's datapackets folder. The check test writes its own
 * members file through the project data module. Table-driven rows cover bad input, where exit code
 * 2 marks a usage error and 1 a file that cannot be read or loaded. Failures must print nothing on
 * standard output, and help must print nothing on standard error.
 */
#include "CommandOutcome.h"

#include "project/TDataModuleNXS.h"
#include "tables/ClientTable.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString corpus(const QString &name)
{
    // NX_TEST_DATA_DIR is a string literal given at build time; it is joined to the folder name at
    // compile time.
    return QStringLiteral(NX_TEST_DATA_DIR "/datapackets/") + name;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void showPrintsFieldsAndRecords();
    void showJsonGivesOneObjectPerRecordInFieldOrder();
    void convertRewritesInTheChosenEncoding_data();
    void convertRewritesInTheChosenEncoding();
    void checkLoadsAFileIntoItsProjectTable();
    void badInputFailsWithAMessage_data();
    void badInputFailsWithAMessage();
    void helpAndVersionGoToTheOutput_data();
    void helpAndVersionGoToTheOutput();
};

void TestCommandLine::showPrintsFieldsAndRecords()
{
    const CommandOutcome outcome = runCommandLine({u"show"_s, corpus(u"itasouza_ClientDataSet_temp.xml"_s)});
    QCOMPARE(outcome.code, 0);
    // Show prints a summary line, one line per field with its type and size, and a table whose
    // columns are padded to their widest value, with null shown as "(null)".
    QVERIFY(outcome.out.contains(u"3 fields, 2 records"_s));
    QVERIFY(outcome.out.contains(u"  nome  text(100)\n"_s));
    QVERIFY(outcome.out.contains(u"id     | nome      | valor\n"_s));
    QVERIFY(outcome.out.contains(u"(null) | nmnmcvmv  | 646\n"_s));
}

void TestCommandLine::showJsonGivesOneObjectPerRecordInFieldOrder()
{
    const CommandOutcome outcome =
        runCommandLine({u"show"_s, corpus(u"tgbalbino_clientes.xml"_s), u"--json"_s});
    QCOMPARE(outcome.code, 0);
    const QStringList lines = outcome.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // QJsonObject sorts its keys, so the field order can only be checked on the raw text.
    QVERIFY(lines[1].startsWith(u"{\"Nome\":\"v\",\"Identidade\":\"ppp\","_s));
    const QJsonObject record = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    // A non-ASCII value must survive the JSON output, and an empty field must come out as JSON
    // null.
    QCOMPARE(record.value(u"Cidade"_s).toString(), u"Muriaé"_s);
    QVERIFY(record.value(u"Complemento"_s).isNull());
    QCOMPARE(QJsonDocument::fromJson(lines[0].toUtf8()).object().value(u"fields"_s).toArray().size(), 13);
}

void TestCommandLine::convertRewritesInTheChosenEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("declaration");
    // The utf8 row expects a declaration naming UTF-8, while the ansi row expects one with no
    // encoding attribute. Both prefixes include the two spaces that follow the declaration.
    QTest::newRow("utf8") << u"utf8"_s
                          << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  ");
    QTest::newRow("ansi") << u"ansi"_s << QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>  ");
}

void TestCommandLine::convertRewritesInTheChosenEncoding()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, declaration);
    QTemporaryDir dir;
    const QString output = dir.filePath(u"out.xml"_s);
    const CommandOutcome outcome = runCommandLine(
        {u"convert"_s, corpus(u"bartbk_dados.xml"_s), u"--encoding"_s, encoding, u"-o"_s, output});
    QCOMPARE(outcome.code, 0);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(declaration));
    ClientTable table;
    // Whatever the encoding written, the file must load back with all 4 records.
    table.LoadFromFile(output);
    QCOMPARE(table.RecordCount(), 4);
}

void TestCommandLine::checkLoadsAFileIntoItsProjectTable()
{
    QTemporaryDir dir;
    const QString members = QDir(dir.path()).filePath(u"Members.xml"_s);
    {
        // The module lives only inside this block, so the file is saved and the module gone before
        // check reads it.
        TDataModuleNXS module(dir.path());
        module.cdsMembers->CreateDataSet();
        module.cdsMembers->Append();
        module.cdsMembers->FieldByName(u"MemberID"_s)->setAsString(u"1203"_s);
        module.cdsMembers->FieldByName(u"Group"_s)->setAsInteger(12);
        module.cdsMembers->FieldByName(u"Address"_s)->setAsInteger(3);
        module.cdsMembers->Post();
        module.cdsMembers->SaveToFile(members);
    }
    const CommandOutcome fits = runCommandLine({u"check"_s, members, u"--table"_s, u"cdsMembers"_s});
    QCOMPARE(fits.code, 0);
    // The whole output is compared: the file path, the table and the record count on one line.
    QCOMPARE(fits.out, members + u": loads into cdsMembers with 1 record(s)\n"_s);

    // A file of another program lacks the columns the members table needs.
    const CommandOutcome foreign =
        runCommandLine({u"check"_s, corpus(u"tgbalbino_clientes.xml"_s), u"--table"_s, u"cdsMembers"_s});
    // Exit code 1 marks a file that does not fit the table, and the message names that file.
    QCOMPARE(foreign.code, 1);
    QVERIFY2(foreign.err.contains(u"tgbalbino_clientes.xml"_s), qPrintable(foreign.err));

    const CommandOutcome unknown = runCommandLine({u"check"_s, members, u"--table"_s, u"cdsNothing"_s});
    // An unknown table is a usage error with code 2, and the message lists the tables that exist.
    QCOMPARE(unknown.code, 2);
    QVERIFY2(unknown.err.contains(u"no project table 'cdsNothing'; the tables are: cdsMembers"_s),
             qPrintable(unknown.err));
    // Check without --table is also a usage error.
    QCOMPARE(runCommandLine({u"check"_s, members}).code, 2);
}

void TestCommandLine::badInputFailsWithAMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("no command") << QStringList{} << 2 << u"no command given"_s;
    QTest::newRow("unknown command") << QStringList{u"frob"_s, u"x"_s} << 2 << u"unknown command 'frob'"_s;
    // A missing file is a file failure, code 1, not a usage error.
    QTest::newRow("missing file") << QStringList{u"show"_s, u"/nonexistent/x.xml"_s} << 1
                                  << u"Cannot open the data packet /nonexistent/x.xml"_s;
    QTest::newRow("not a data packet")
        << QStringList{u"show"_s, corpus(u"SOURCES.md"_s)} << 1 << corpus(u"SOURCES.md"_s) + u":1:"_s;
    // An unknown --encoding value is refused as a usage error with code 2.
    QTest::newRow("unknown encoding") << QStringList{u"convert"_s,    corpus(u"bartbk_dados.xml"_s),
                                                     u"--encoding"_s, u"latin9"_s,
                                                     u"-o"_s,         u"/tmp/never.xml"_s}
                                      << 2 << u"unknown encoding 'latin9'"_s;
    QTest::newRow("convert without output") << QStringList{u"convert"_s, corpus(u"bartbk_dados.xml"_s)} << 2
                                            << u"convert needs --encoding and -o"_s;
}

void TestCommandLine::badInputFailsWithAMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, code);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    // A failure prints only to the error stream.
    QVERIFY(outcome.out.isEmpty());
}

void TestCommandLine::helpAndVersionGoToTheOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    // Each general help form must list every command's usage line.
    const QStringList everyCommand{u"Usage:\n"_s,
                                   u"nxproject show FILE"_s,
                                   u"nxproject check FILE"_s,
                                   u"nxproject convert FILE"_s,
                                   u"nxproject pull PROJECT"_s,
                                   u"nxproject push PROJECT"_s,
                                   u"nxproject project DIR"_s,
                                   u"nxproject projects"_s,
                                   u"nxproject --version"_s};
    QTest::newRow("--help") << QStringList{u"--help"_s} << everyCommand << QStringList();
    QTest::newRow("-h") << QStringList{u"-h"_s} << everyCommand << QStringList();
    QTest::newRow("help") << QStringList{u"help"_s} << everyCommand << QStringList();
    // Help for one command must show pull's usage and none of these other commands.
    const QStringList onlyPull{u"nxproject show"_s, u"nxproject push"_s};
    QTest::newRow("help pull") << QStringList{u"help"_s, u"pull"_s}
                               << QStringList{u"Usage:\n  nxproject pull PROJECT [--http]"_s} << onlyPull;
    QTest::newRow("help pull --help")
        << QStringList{u"help"_s, u"pull"_s, u"--help"_s}
        << QStringList{u"Usage:\n  nxproject pull PROJECT [--http]"_s} << onlyPull;
    QTest::newRow("pull --help") << QStringList{u"pull"_s, u"--help"_s}
                                 << QStringList{u"Usage:\n  nxproject pull PROJECT [--http]"_s} << onlyPull;
    // -h after pull shows pull's help even though no project is given.
    QTest::newRow("pull -h, no project")
        << QStringList{u"pull"_s, u"-h"_s} << QStringList{u"nxproject pull PROJECT"_s} << onlyPull;
    QTest::newRow("projects --help") << QStringList{u"projects"_s, u"--help"_s}
                                     << QStringList{u"nxproject projects [--http] [--settings FILE]"_s}
                                     << QStringList{u"nxproject pull"_s};
    // --version prints the version line alone, without the usage text.
    QTest::newRow("--version") << QStringList{u"--version"_s} << QStringList{u"nxproject 3.0.2\n"_s}
                               << QStringList{u"Usage"_s};
}

void TestCommandLine::helpAndVersionGoToTheOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, 0);
    // Help and version text go to standard output only.
    QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));
    for (const QString &text : shown)
        QVERIFY2(outcome.out.contains(text), qPrintable(text + u" missing in:\n"_s + outcome.out));
    for (const QString &text : notShown)
        QVERIFY2(!outcome.out.contains(text), qPrintable(text + u" shown in:\n"_s + outcome.out));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
