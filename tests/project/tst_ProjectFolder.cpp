// Loading a whole project folder into the data module.
#include "platform/core/AppLocations.h"
#include "platform/core/Error.h"
#include "project/ProjectFolder.h"
#include "project/ProjectLoadError.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "project/sync/FileNames.h"
#include "tables/ClientTable.h"
#include "tests/support/NonRegularFiles.h"
#include "tools/testkit/TempProgramDir.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each test builds its own TDataModuleNXS on a temporary program folder and loads a project folder
// into it.
class TestProjectFolder : public QObject
{
    Q_OBJECT
private slots:
    void everyProjectFileHasItsTable_data();
    void everyProjectFileHasItsTable();
    void loadsTheSampleProject();
    void fillsTheLookupsFromTheMembersFiles();
    void missingFilesLeaveTheirTablesEmpty();
    void projectFileThatIsNoRegularFileIsAnErrorNamingIt_data();
    void projectFileThatIsNoRegularFileIsAnErrorNamingIt();
    void aRuleFailingOnARecordDoesNotStopTheLoad();
    void filesThatCannotBeLoaded_data();
    void filesThatCannotBeLoaded();
    void projectsLiveInTheLocalDirOfTheLocations_data();
    void projectsLiveInTheLocalDirOfTheLocations();
};

namespace {

// NX_TEST_DATA_DIR is defined at build time; the sample project's record counts are what the tests
// below compare against.
const QString kSample = QStringLiteral(NX_TEST_DATA_DIR "/project-sample");

// Writes a data packet with the stored fields of a project table and these records.
void saveRecords(const QString &path, const QString &tableName, const QList<QVariantMap> &records)
{
    ClientTable table;
    // The fields come from the table's layout, so the file has every stored column that loading
    // expects; find() must know tableName.
    for (const FieldDef &def : TableLayouts::find(tableName)->storedFields)
        table.addFieldDef(def.name, def.type, def.size);
    table.CreateDataSet();
    for (const QVariantMap &record : records) {
        table.Append();
        // Each key must name one of those fields; fields missing from a record are left unset.
        for (auto it = record.begin(); it != record.end(); ++it)
            table.FieldByName(it.key())->setValue(it.value());
        table.Post();
    }
    table.SaveToFile(path);
}

int countOf(ClientTable &table)
{
    int count = 0;
    // Walks the table from First to Eof, so it leaves the cursor at the end; a caller that reads
    // fields afterwards must move it back first.
    for (table.First(); !table.Eof(); table.Next())
        ++count;
    return count;
}

} // namespace

void TestProjectFolder::everyProjectFileHasItsTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    // An empty table name means no table is expected, as for the settings file and the server-data
    // file.
    QTest::newRow("settings") << u"ProjSett.ini"_s << QString();
    QTest::newRow("members") << u"Members.xml"_s << u"cdsMembers"_s;
    QTest::newRow("dimmer, other capitals") << u"LXA1C.xml"_s << u"cdsLxa1C"_s;
    QTest::newRow("players, other capitals") << u"NuVoPlayers.xml"_s << u"cdsNuvoPlayers"_s;
    QTest::newRow("server data") << u"WOLAct.xml"_s << QString();
    // Number 0 is left out of the loop; the settings file has its own row above.
    for (int nr = 1; nr < FileNames::kProjectFileCount; ++nr) {
        const QString file = FileNames::ProjectFileName(nr);
        // The asterisk means any table named "cds" plus the file name without ".xml", compared
        // without regard to case.
        QTest::addRow("%d %s", nr, qPrintable(file)) << file << u"*"_s;
    }
}

void TestProjectFolder::everyProjectFileHasItsTable()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    const ClientTable *found = ProjectFolder::tableOf(module, file);
    if (table == u"*") {
        QVERIFY2(found, qPrintable(file));
        // chopped(4) removes ".xml": "LXA1C.xml" gives "cdsLXA1C", which equals "cdsLxa1C" when
        // case is ignored.
        QCOMPARE(found->Name().compare(u"cds"_s + file.chopped(4), Qt::CaseInsensitive), 0);
    } else {
        QCOMPARE(found ? found->Name() : QString(), table);
    }
}

void TestProjectFolder::loadsTheSampleProject()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ProjectFolder::load(module, kSample);
    // ProjDir is kept with a trailing slash.
    QCOMPARE(module.ProjDir, kSample + u'/');
    QCOMPARE(countOf(*module.cdsMembers), 5);
    QCOMPARE(countOf(*module.cdsMTNav), 1);
    // A detail shows the actions of the member its master stands on.
    module.cdsMembers->setIndexName(u"cdsMembersIndexMemberID"_s);
    QVERIFY(module.cdsMembers->FindKey({u"M2"_s}));
    // cdsKWM is the detail, so it counts only member M2's three actions, not every action in the
    // file.
    QCOMPARE(countOf(*module.cdsKWM), 3);
    // countOf left the cursor at the end, so the first action is found again before its name is
    // read.
    module.cdsKWM->First();
    QCOMPARE(module.cdsKWM->FieldByName(u"AName"_s)->AsString(), u"Internal Pauze: 30 sec"_s);
    // Walking the detail did not move the master, which still stands on M2.
    QCOMPARE(module.cdsMembers->FieldByName(u"ScreenName"_s)->AsString(), u"Touchscreen"_s);
    QVERIFY(module.cdsMembers->FindKey({u"M1"_s}));
    QCOMPARE(module.cdsZOQ->RecordCount(), 4);
}

void TestProjectFolder::fillsTheLookupsFromTheMembersFiles()
{
    TempProgramDir dir;
    TDataModuleNXS module(dir.path());
    ProjectFolder::load(module, kSample);
    QCOMPARE(countOf(*module.cdsLookup1), 5);
    QCOMPARE(countOf(*module.cdsFindAction), 5);
    QCOMPARE(countOf(*module.cdsMTLookup1), 2);
    QCOMPARE(module.cdsLookup1->IndexName(), u"cdsLookup1IndexName"_s);
    // The filter narrows five find-action rows to the one with address 20 in group 1.
    module.cdsFindAction->setFilter(u"Address='20'and Group='1'"_s);
    module.cdsFindAction->setFiltered(true);
    QCOMPARE(module.cdsFindAction->RecordCount(), 1);
    QCOMPARE(module.cdsFindAction->FieldByName(u"Name"_s)->AsString(), u"Relais keuken"_s);
    QVERIFY(module.cdsMTLookup1->FindKey({u"M2"_s}));
    QVERIFY(module.cdsMTLookup1->FieldByName(u"On_Off"_s)->AsBoolean());
}

void TestProjectFolder::missingFilesLeaveTheirTablesEmpty()
{
    TempProgramDir program;
    // The project folder is empty, so every project file is missing.
    TempProgramDir project;
    TDataModuleNXS module(program.path());
    ProjectFolder::load(module, project.path());
    for (int nr = 1; nr < FileNames::kProjectFileCount; ++nr) {
        ClientTable *table = ProjectFolder::tableOf(module, FileNames::ProjectFileName(nr));
        // A missing file still leaves its table open, with zero records.
        QVERIFY2(table->Active(), qPrintable(table->Name()));
        QCOMPARE(table->RecordCount(), 0);
    }
    for (const ClientTable *lookup : {module.cdsLookup1, module.cdsFindAction, module.cdsMTLookup1})
        QVERIFY(lookup->Active());
    QCOMPARE(module.ProjDir, project.path() + u'/');
}

void TestProjectFolder::aRuleFailingOnARecordDoesNotStopTheLoad()
{
    TempProgramDir program;
    TempProgramDir project;
    saveRecords(project.file(u"Members.xml"_s), u"cdsMembers"_s, {{{u"MemberID"_s, u"M1"_s}}});
    // The first input action has a flank without a text: its rule fails as soon as it is read.
    saveRecords(project.file(u"ZOQ.xml"_s), u"cdsZOQ"_s,
                {{{u"MemberID"_s, u"M1"_s}, {u"ActionID"_s, u"M1"_s}, {u"Flank"_s, 12}, {u"ActionNr"_s, 1}},
                 {{u"MemberID"_s, u"M1"_s}, {u"ActionID"_s, u"M1"_s}, {u"Flank"_s, 1}, {u"ActionNr"_s, 2}}});
    TDataModuleNXS module(program.path());
    ProjectFolder::load(module, project.path());
    QVERIFY(module.cdsZOQ->Active());
    QCOMPARE(module.cdsZOQ->RecordCount(), 2);
    // The first record is loaded with its flank of 12, although its rule failed.
    QCOMPARE(module.cdsZOQ->FieldByName(u"Flank"_s)->AsInteger(), 12);
    QVERIFY(module.cdsMTNav->Active());
    module.cdsZOQ->Next();
    // The second record's flank 1 is given its text, so the rule still runs for the records after
    // the failure.
    QCOMPARE(module.cdsZOQ->FieldByName(u"AFlank"_s)->AsString(), u"Indrukken"_s);
}

void TestProjectFolder::filesThatCannotBeLoaded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // An XML document cut off after its first tag.
    QTest::newRow("malformed members") << u"Members.xml"_s << QByteArray("<DATAPACKET");
    // A packet that has only the MemberID column of the actions table.
    QTest::newRow("actions lacking a column")
        << u"HAQ.xml"_s
        << QByteArray(
               R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
               R"(<FIELD attrname="MemberID" fieldtype="string" WIDTH="20"/></FIELDS><PARAMS/></METADATA>)"
               R"(<ROWDATA/></DATAPACKET>)");
}

void TestProjectFolder::filesThatCannotBeLoaded()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    TempProgramDir program;
    TempProgramDir project;
    project.write(file, content);
    TDataModuleNXS module(program.path());
    try {
        ProjectFolder::load(module, project.path());
        QFAIL("the project loaded");
    } catch (const ProjectLoadError &e) {
        // The error must name the full path of the file that failed.
        QVERIFY2(e.message().contains(project.file(file)), qPrintable(e.message()));
    }

    // A second module, so that this check does not start from the partial load above.
    TDataModuleNXS other(program.path());
    try {
        // A folder that does not exist is an error naming it, unlike missing files inside an
        // existing folder, which leave empty tables.
        ProjectFolder::load(other, project.file(u"nothing"_s));
        QFAIL("a missing folder loaded");
    } catch (const ProjectLoadError &e) {
        QVERIFY2(e.message().contains(project.file(u"nothing"_s)), qPrintable(e.message()));
    }
}

void TestProjectFolder::projectsLiveInTheLocalDirOfTheLocations_data()
{
    QTest::addColumn<bool>("portable");
    QTest::addColumn<QString>("localDir");
    QTest::newRow("portable copy") << true << u"program/LocalDir"_s;
    QTest::newRow("installed copy") << false << u"data/norvex/LocalDir"_s;
}

// The tray program's data module and nxproject keep projects in one folder, by one rule.
void TestProjectFolder::projectsLiveInTheLocalDirOfTheLocations()
{
    QFETCH(bool, portable);
    QFETCH(QString, localDir);
    const TempProgramDir root;
    // Both variables are pointed into the temporary root, so the per-user locations resolve inside
    // it.
    qputenv("XDG_DATA_HOME", root.file(u"data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.file(u"config"_s).toUtf8());
    const AppLocations locations =
        portable ? AppLocations::portable(root.file(u"program"_s)) : AppLocations::perUser();
    const TDataModuleNXS module(locations);
    QCOMPARE(module.localDir(), root.file(localDir));
    QCOMPARE(module.localDir(), locations.localDir());
    // Built from the program folder alone, the data module finds the same LocalDir as with
    // portable locations.
    if (portable)
        QCOMPARE(TDataModuleNXS(root.file(u"program"_s)).localDir(), root.file(localDir));
}

void TestProjectFolder::projectFileThatIsNoRegularFileIsAnErrorNamingIt_data()
{
    QTest::addColumn<nonregular::Kind>("kind");
    nonregular::addRows();
}

// A dangling or looping link is no missing file: it is an error, not an empty table.
void TestProjectFolder::projectFileThatIsNoRegularFileIsAnErrorNamingIt()
{
    QFETCH(nonregular::Kind, kind);
    TempProgramDir program;
    TempProgramDir project;
    // Only KWM.xml is made a non-regular entry; every other project file is simply missing.
    QVERIFY(nonregular::make(kind, project.file(u"KWM.xml"_s)));
    TDataModuleNXS module(program.path());
    try {
        ProjectFolder::load(module, project.path());
        QFAIL("the project loaded");
    } catch (const ProjectLoadError &error) {
        QVERIFY2(error.message().contains(project.file(u"KWM.xml"_s)), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestProjectFolder)
#include "tst_ProjectFolder.moc"
