// nxproject project: a project folder's table with its derived fields.
#include "CommandOutcome.h"
#include "tools/testkit/TempProgramDir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProjectCommand : public QObject
{
    Q_OBJECT
private slots:
    void listsEveryRecordWithItsDerivedFields();
    void aFailingRuleMarksItsRecordAndTheListingGoesOn();
    void jsonGivesOneObjectPerRecordInFieldOrder();
    void detailTablesShowTheRecordsOfAllTheirMasters();
    void aTableWithoutItsFileIsEmpty();
    void failures_data();
    void failures();
    void aFileThatCannotBeLoadedIsNamed();
};

namespace {

// A project folder in the test data that the tests only read.
const QString kSample = QStringLiteral(NX_TEST_DATA_DIR "/project-sample");

// Any line that is not a JSON object makes the whole result empty, so the size checks that follow
// fail.
QList<QJsonObject> jsonLines(const QString &text)
{
    QList<QJsonObject> objects;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return {};
        objects.append(document.object());
    }
    return objects;
}

// The record lines of a text listing: what follows the header and its rule.
QStringList recordLines(const QString &text)
{
    // Three lines are skipped: the title line with the counts, the column header and its rule.
    return text.split(u'\n', Qt::SkipEmptyParts).mid(3);
}

} // namespace

void TestProjectCommand::listsEveryRecordWithItsDerivedFields()
{
    const CommandOutcome outcome = runCommandLine({u"project"_s, kSample, u"--table"_s, u"cdsKWM"_s});
    QCOMPARE(outcome.code, 0);
    // The title names the folder, the table, the field count and the record count.
    QVERIFY2(outcome.out.startsWith(kSample + u": cdsKWM, 14 fields, 3 records\n"_s),
             qPrintable(outcome.out));
    QVERIFY(
        outcome.out.contains(u"KWMModuleID | MemberID | ActionID  | Function | On_Off | ActionNr | Aad"_s));
    const QStringList lines = recordLines(outcome.out);
    QCOMPARE(lines.size(), 3);
    // Derived fields such as the action's description appear in each record's columns.
    QVERIFY2(lines[0].contains(u"| PAUZE130  |"_s) && lines[0].contains(u"| Internal Pauze: 30 sec |"_s),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(u"| Timer Value: 250"_s), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(u"| Hal "_s) && lines[2].contains(u"| Set "_s), qPrintable(lines[2]));
    QVERIFY(outcome.err.isEmpty());
}

void TestProjectCommand::aFailingRuleMarksItsRecordAndTheListingGoesOn()
{
    const CommandOutcome outcome = runCommandLine({u"project"_s, kSample, u"--table"_s, u"cdsZOQ"_s});
    QCOMPARE(outcome.code, 0);
    const QStringList lines = recordLines(outcome.out);
    QCOMPARE(lines.size(), 5);
    // A rule that fails marks only its own record with "!" and its message. The other records are
    // still listed and the exit code stays 0.
    QCOMPARE(lines.filter(u"! FlankList index out of bounds (12)"_s).size(), 1);
    QCOMPARE(lines.filter(u"Pulsteller"_s).size(), 1);
    QCOMPARE(lines.filter(u"Undefined Member"_s).size(), 1);
}

void TestProjectCommand::jsonGivesOneObjectPerRecordInFieldOrder()
{
    const CommandOutcome outcome =
        runCommandLine({u"project"_s, kSample, u"--table"_s, u"cdsZOQ"_s, u"--json"_s});
    QCOMPARE(outcome.code, 0);
    const QList<QJsonObject> records = jsonLines(outcome.out);
    QCOMPARE(records.size(), 5);
    // QJsonObject sorts its keys, so the field order is checked on the raw text, which must open
    // with ZoqModuleID.
    QVERIFY2(outcome.out.startsWith(u"{\"ZoqModuleID\":"_s), qPrintable(outcome.out));
    int failed = 0;
    for (const QJsonObject &record : records) {
        QVERIFY(record.contains(u"AFlank"_s));
        QVERIFY(record.value(u"Switch"_s).isDouble());
        QVERIFY(record.value(u"On_Off"_s).isBool() || record.value(u"On_Off"_s).isNull());
        // The failing record gets an extra "error" key, and its Flank value 12 is the index that
        // the message reports as out of bounds.
        if (record.contains(u"error"_s)) {
            ++failed;
            QCOMPARE(record.value(u"error"_s).toString(), u"FlankList index out of bounds (12)"_s);
            QCOMPARE(record.value(u"Flank"_s).toInt(), 12);
        }
        if (record.value(u"ActionID"_s).toString() == u"PushPulse1")
            QCOMPARE(record.value(u"AName"_s).toString(), u"Poort"_s);
        if (record.value(u"Flank"_s).toInt() == 5) {
            QCOMPARE(record.value(u"AName"_s).toString(), u"Pulsteller"_s);
            QCOMPARE(record.value(u"AFlank"_s).toString(), u"----"_s);
        }
    }
    QCOMPARE(failed, 1);
    // An empty memo field comes out as JSON null.
    QVERIFY(records.first().value(u"ZoqMemo"_s).isNull());
}

void TestProjectCommand::detailTablesShowTheRecordsOfAllTheirMasters()
{
    const CommandOutcome outcome =
        runCommandLine({u"project"_s, kSample, u"--table"_s, u"cdsZOQ"_s, u"--json"_s});
    QStringList owners;
    for (const QJsonObject &record : jsonLines(outcome.out))
        owners.append(record.value(u"MemberID"_s).toString());
    // removeDuplicates keeps the first occurrence of each value, so the list also shows the order
    // of the masters: M1's records come before M5's.
    owners.removeDuplicates();
    QCOMPARE(owners, (QStringList{u"M1"_s, u"M5"_s}));

    const CommandOutcome actions =
        runCommandLine({u"project"_s, kSample, u"--table"_s, u"cdsMTAct"_s, u"--json"_s});
    const QList<QJsonObject> records = jsonLines(actions.out);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].value(u"AName"_s).toString(), u"Relais keuken"_s);
    // A record whose member is unknown still shows, named "Undefined Member" and with a null Aad.
    QCOMPARE(records[1].value(u"AName"_s).toString(), u"Undefined Member"_s);
    QVERIFY(records[1].value(u"Aad"_s).isNull());
}

void TestProjectCommand::aTableWithoutItsFileIsEmpty()
{
    // A table whose file is absent still reports its fields, with 0 records.
    const CommandOutcome outcome = runCommandLine({u"project"_s, kSample, u"--table"_s, u"cdsCUN"_s});
    QCOMPARE(outcome.code, 0);
    QVERIFY2(outcome.out.startsWith(kSample + u": cdsCUN, 23 fields, 0 records\n"_s),
             qPrintable(outcome.out));
    const CommandOutcome json =
        runCommandLine({u"project"_s, kSample, u"--table"_s, u"cdsSearch"_s, u"--json"_s});
    QCOMPARE(json.code, 0);
    // With no records, JSON output is empty: there is no field object and no line.
    QCOMPARE(json.out, QString());
}

void TestProjectCommand::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Missing or extra arguments are usage errors with code 2, while a folder that does not exist
    // fails with code 1.
    QTest::newRow("no table") << QStringList{u"project"_s, kSample} << 2 << u"project needs --table"_s;
    QTest::newRow("unknown table") << QStringList{u"project"_s, kSample, u"--table"_s, u"cdsNothing"_s} << 2
                                   << u"no project table 'cdsNothing'"_s;
    QTest::newRow("no folder") << QStringList{u"project"_s, u"--table"_s, u"cdsKWM"_s} << 2
                               << u"expected a command and one folder"_s;
    QTest::newRow("two folders") << QStringList{u"project"_s, kSample, kSample, u"--table"_s, u"cdsKWM"_s}
                                 << 2 << u"expected a command and one folder"_s;
    QTest::newRow("missing folder") << QStringList{u"project"_s, kSample + u"-missing"_s, u"--table"_s,
                                                   u"cdsKWM"_s}
                                    << 1 << kSample + u"-missing is no project folder"_s;
}

void TestProjectCommand::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const CommandOutcome outcome = runCommandLine(arguments);
    QCOMPARE(outcome.code, code);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    QVERIFY(outcome.out.isEmpty());
}

void TestProjectCommand::aFileThatCannotBeLoadedIsNamed()
{
    TempProgramDir project;
    // KWM.xml is cut off inside METADATA, so it cannot be loaded.
    project.write(u"KWM.xml"_s, "<DATAPACKET Version=\"2.0\"><METADATA>");
    const CommandOutcome outcome =
        runCommandLine({u"project"_s, project.path(), u"--table"_s, u"cdsMembers"_s});
    QCOMPARE(outcome.code, 1);
    // Asking for cdsMembers still loads KWM.xml, and the message names that file and its table
    // cdsKWM.
    QVERIFY2(
        outcome.err.startsWith(u"nxproject: cannot load %1 into cdsKWM: "_s.arg(project.file(u"KWM.xml"_s))),
        qPrintable(outcome.err));
    QVERIFY(outcome.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestProjectCommand)
#include "tst_ProjectCommand.moc"
