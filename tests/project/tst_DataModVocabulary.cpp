// The data module's vocabulary: built-in lists and start values, and the texts of Functions.ini and
// Flanks.ini.
#include "project/TDataModuleNXS.h"

#include "tests/support/LogRecorder.h"
#include "tests/support/NonRegularFiles.h"
#include "tools/testkit/TempProgramDir.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDataModVocabulary : public QObject
{
    Q_OBJECT
private slots:
    void withoutIniFilesTheListsHoldTheBuiltInTexts();
    void iniFilesOverrideTexts_data();
    void iniFilesOverrideTexts();
    void readsOnlyTheFilesBesideTheProgram();
    void filesThatAreNoRegularFilesGiveTheBuiltInTexts_data();
    void filesThatAreNoRegularFilesGiveTheBuiltInTexts();
    void startValues();
    void moduleListPairsCodesWithDescriptions_data();
    void moduleListPairsCodesWithDescriptions();
    void versionLists_data();
    void versionLists();
    void versionListsAreFilledInTheirCreationOrder();
    void ekoListHoldsNoEkoIdentifierWithNumber130();
    void languagesAndDays();
};

namespace {

// Built-in function texts for codes 0 to 15; the tests compare whole lists, so order and count
// both matter.
const QStringList kFunctions{u"Null"_s,     u"Reset"_s,   u"Toggle"_s,       u"Set"_s,
                             u"Misc"_s,     u"Status"_s,  u"Timer/Direct"_s, u"Value"_s,
                             u"Dimmer"_s,   u"Readout"_s, u"Teller"_s,       u"System"_s,
                             u"Settings"_s, u"Select"_s,  u"Data"_s,         u"Program"_s};
// Built-in flank texts for codes 0 to 10.
const QStringList kFlanks{u"Loslaten"_s,       u"Indrukken"_s,       u"Indrukken en loslaten"_s,
                          u"Kort drukken"_s,   u"Lang drukken"_s,    u"Pulsen"_s,
                          u"Reactie pulsen"_s, u"Reactie bij Set"_s, u"Reactie bij Reset"_s,
                          u"Uitgang"_s,        u"Invers volgen"_s};

// Takes the list by value and returns the copy with one entry replaced, so kFunctions and kFlanks
// stay untouched for the rows that follow.
QStringList with(QStringList list, qsizetype index, const QString &text)
{
    list[index] = text;
    return list;
}

} // namespace

// With neither ini file present both lists equal the built-in ones exactly.
void TestDataModVocabulary::withoutIniFilesTheListsHoldTheBuiltInTexts()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    QCOMPARE(module.FunctionList, kFunctions);
    QCOMPARE(module.FlankList, kFlanks);
}

// When an ini column is empty the test writes no file for it, so that list keeps its built-in
// texts.
void TestDataModVocabulary::iniFilesOverrideTexts_data()
{
    QTest::addColumn<QByteArray>("functionsIni");
    QTest::addColumn<QByteArray>("flanksIni");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QStringList>("flanks");

    // Keys are code numbers within the section: 10=Counter replaces entry 10 and nothing else.
    QTest::newRow("one function key") << QByteArray("[FunctionText]\n10=Counter\n") << QByteArray()
                                      << with(kFunctions, 10, u"Counter"_s) << kFlanks;
    // CRLF line ends are read like LF ones.
    QTest::newRow("one flank key") << QByteArray() << QByteArray("[FlankTextNL]\r\n0=Release\r\n")
                                   << kFunctions << with(kFlanks, 0, u"Release"_s);
    QTest::newRow("empty value is an empty text")
        << QByteArray("[FunctionText]\n3=\n") << QByteArray("[FlankTextNL]\n10=\n")
        << with(kFunctions, 3, QString()) << with(kFlanks, 10, QString());
    // Only keys within the code range count: function 16 and -1 and flank 11 change nothing, while
    // function 15 still does.
    QTest::newRow("keys beyond the codes are ignored")
        << QByteArray("[FunctionText]\n15=Prog\n16=Extra\n-1=Minus\n")
        << QByteArray("[FlankTextNL]\n11=Extra\n") << with(kFunctions, 15, u"Prog"_s) << kFlanks;
    // Section names match without regard to case.
    QTest::newRow("names match without regard to case")
        << QByteArray("[functiontext]\n1=Uit\n") << QByteArray("[FLANKTEXTNL]\n1=Druk\n")
        << with(kFunctions, 1, u"Uit"_s) << with(kFlanks, 1, u"Druk"_s);
    // Sections with another suffix are not read, so these files leave both lists built-in.
    QTest::newRow("other sections are not read")
        << QByteArray("[FunctionTextFR]\n3=Mettre\n") << QByteArray("[FlankTextFR]\n1=Appuyer\n")
        << kFunctions << kFlanks;
    // When a key repeats in one section the first value is kept: entry 2 becomes Wissel, not
    // Anders.
    QTest::newRow("first key wins") << QByteArray("[FunctionText]\n2=Wissel\n2=Anders\n") << QByteArray()
                                    << with(kFunctions, 2, u"Wissel"_s) << kFlanks;
    // The file holds the raw byte 0xE9 twice; the expected text has é in both places.
    QTest::newRow("old Windows file in ANSI")
        << QByteArray() << QByteArray("[FlankTextNL]\r\n4=Lang \xe9\xe9n keer\r\n") << kFunctions
        << with(kFlanks, 4, u"Lang \u00e9\u00e9n keer"_s);
}

// Writes only the non-empty files, builds the module, and compares both lists with the row's
// expectations.
void TestDataModVocabulary::iniFilesOverrideTexts()
{
    QFETCH(QByteArray, functionsIni);
    QFETCH(QByteArray, flanksIni);
    QFETCH(QStringList, functions);
    QFETCH(QStringList, flanks);

    TempProgramDir dir;
    if (!functionsIni.isEmpty())
        dir.write(u"Functions.ini"_s, functionsIni);
    if (!flanksIni.isEmpty())
        dir.write(u"Flanks.ini"_s, flanksIni);

    const TDataModuleNXS module(dir.path());
    QCOMPARE(module.FunctionList, functions);
    QCOMPARE(module.FlankList, flanks);
    // Reading the files back afterwards checks that building the module leaves their bytes as
    // written.
    QCOMPARE(dir.read(u"Functions.ini"_s), functionsIni);
    QCOMPARE(dir.read(u"Flanks.ini"_s), flanksIni);
}

// The ini files sit in the working directory, not in the program directory given to the module,
// and the lists stay built-in, so lookup uses the given path and not the current directory.
void TestDataModVocabulary::readsOnlyTheFilesBesideTheProgram()
{
    TempProgramDir program;
    TempProgramDir working;
    working.write(u"Functions.ini"_s, "[FunctionText]\n3=Aan\n");
    working.write(u"Flanks.ini"_s, "[FlankTextNL]\n1=Druk\n");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));

    const TDataModuleNXS module(program.path());
    // The working directory is restored before any compare, since a failing QCOMPARE returns at
    // once and would leave it changed for later tests.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(module.FunctionList, kFunctions);
    QCOMPARE(module.FlankList, kFlanks);
}

// A module that has loaded no project: ProjDir empty, data sets not open, TouchMobAAIDInt 1, the
// error and navigation lists empty, and AsciVals and SelForm false or null.
void TestDataModVocabulary::startValues()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    QVERIFY(module.MembersAreUpdated);
    QVERIFY(!module.DataSetsOpen);
    QCOMPARE(module.TouchMobAAIDInt, 1);
    QVERIFY(module.ProjDir.isEmpty());
    QVERIFY(!module.PReadOnly);
    QVERIFY(!module.OnlineHelp);
    QVERIFY(module.ErrorList.isEmpty());
    QVERIFY(module.ErrorListName.isEmpty());
    QVERIFY(module.NavigationList.isEmpty());
    QVERIFY(module.NavigationListCount.isEmpty());
    QVERIFY(!module.AsciVals);
    QVERIFY(!module.SelForm);
}

void TestDataModVocabulary::moduleListPairsCodesWithDescriptions_data()
{
    // Codes and Dutch descriptions are two parallel lists of 30, and one index picks a matching
    // pair.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");

    QTest::newRow("first") << 0 << u"KWM"_s << u"Relaismodule 1 Wisselcontact"_s;
    QTest::newRow("shutter relay") << 1 << u"Lamelle"_s << u"Relaismodule lamellesturing"_s;
    QTest::newRow("software member") << 6 << u"Ghost"_s << u"Software Member"_s;
    QTest::newRow("code keypad") << 18 << u"TUQ"_s << u"Kordian Codeklavier"_s;
    QTest::newRow("Nuvo player") << 24 << u"TewoP"_s << u"Nuvo player"_s;
    QTest::newRow("first old generation") << 25 << u"ulm_"_s << u"Dimmodule 5Kan"_s;
    QTest::newRow("last") << 29 << u"J_2"_s << u"Relaiskaart"_s;
}

void TestDataModVocabulary::moduleListPairsCodesWithDescriptions()
{
    QFETCH(int, index);
    QFETCH(QString, code);
    QFETCH(QString, description);

    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    // Both sizes are checked so an index inside one list is also inside the other.
    QCOMPARE(module.CreateModuleList.size(), 30);
    QCOMPARE(module.CreateModuleListDescNL.size(), 30);
    QCOMPARE(module.CreateModuleList.at(index), code);
    QCOMPARE(module.CreateModuleListDescNL.at(index), description);
}

void TestDataModVocabulary::versionLists_data()
{
    // Each row names one version list, its size, and the entries it must start and end with.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("tail");

    // The lambda keeps each row to one call; tag, name, size, head and tail go in column order.
    const auto row = [](const char *tag, const QString &name, int size, const QStringList &head,
                        const QStringList &tail) { QTest::newRow(tag) << name << size << head << tail; };
    row("KWM", u"KWMVersionsList"_s, 10, {u"KWM_1"_s, u"KWM_2"_s}, {u"KWM_10"_s});
    row("LXA1C", u"LXA1CVersionsList"_s, 10, {u"LXA1C_11"_s}, {u"LXA1C_20"_s});
    row("ZOQ", u"ZOQVersionsList"_s, 10, {u"ZOQ_21"_s}, {u"ZOQ_30"_s});
    // Some lists share a number range with another: QP5B5V and UX3R both run 21 to 30 like ZOQ,
    // TUQ 41 to 50 like BOS, JEW 121 to 130 like EKO.
    row("QP5B5V shares 21..30", u"QP5B5VVersionsList"_s, 10, {u"QP5B5V_21"_s}, {u"QP5B5V_30"_s});
    row("UX3R shares 21..30", u"UX3RVersionsList"_s, 10, {u"UX3R_21"_s}, {u"UX3R_30"_s});
    row("MVZ", u"MVZVersionsList"_s, 10, {u"MVZ_31"_s}, {u"MVZ_40"_s});
    row("BOS", u"BOSVersionsList"_s, 10, {u"BOS_41"_s}, {u"BOS_50"_s});
    row("TUQ shares 41..50", u"TUQVersionsList"_s, 10, {u"TUQ_41"_s}, {u"TUQ_50"_s});
    row("HAQ", u"HAQVersionsList"_s, 10, {u"HAQ_51"_s}, {u"HAQ_60"_s});
    // YAB runs 71 to 79 and then 70, so its last three entries are 78, 79, 70 and no YAB_80
    // exists.
    row("YAB ends on 70", u"YABVersionsList"_s, 10, {u"YAB_71"_s}, {u"YAB_78"_s, u"YAB_79"_s, u"YAB_70"_s});
    row("WUR", u"WURVersionsList"_s, 10, {u"WUR_61"_s}, {u"WUR_70"_s});
    row("CUN", u"CUNVersionsList"_s, 10, {u"CUN_81"_s}, {u"CUN_90"_s});
    row("FOT", u"FOTVersionsList"_s, 10, {u"FOT_91"_s}, {u"FOT_100"_s});
    row("CH7", u"CH7VersionsList"_s, 10, {u"CH7_101"_s}, {u"CH7_110"_s});
    row("DAW", u"DAWVersionsList"_s, 10, {u"DAW_111"_s}, {u"DAW_120"_s});
    // EKO holds nine EKO entries, 121 to 129, and a ZOQ identifier numbered 130 in tenth place.
    row("EKO ends on a ZOQ identifier", u"EKOVersionsList"_s, 10, {u"EKO_121"_s},
        {u"EKO_129"_s, u"ZOQ_130"_s});
    row("JEW shares 121..130", u"JEWVersionsList"_s, 10, {u"JEW_121"_s}, {u"JEW_130"_s});
    row("TEW", u"TEWVersionsList"_s, 10, {u"TEW_151"_s}, {u"TEW_160"_s});
    row("SIH", u"SIHVersionsList"_s, 10, {u"SIH_161"_s}, {u"SIH_170"_s});
    row("NEK", u"NEKVersionsList"_s, 10, {u"NEK_171"_s}, {u"NEK_180"_s});
    row("UVE35", u"UVE35VersionsList"_s, 10, {u"UVE35_181"_s}, {u"UVE35_190"_s});
    row("VOY", u"VOYVersionsList"_s, 10, {u"VOY_191"_s}, {u"VOY_200"_s});
    row("PXL", u"PXLVersionsList"_s, 10, {u"PXL_201"_s}, {u"PXL_210"_s});
    // The old lists differ in size: 27 push-button entries 1.1 to 1.27, 5 infrared 220 to 224, 4
    // dimmer 160 to 163.
    row("old push-button boards", u"OldGZVersionsList"_s, 27, {u"gz_1.1"_s, u"gz_1.2"_s},
        {u"gz_1.9"_s, u"gz_1.10"_s, u"gz_1.11"_s, u"gz_1.12"_s, u"gz_1.13"_s, u"gz_1.14"_s, u"gz_1.15"_s,
         u"gz_1.16"_s, u"gz_1.17"_s, u"gz_1.18"_s, u"gz_1.19"_s, u"gz_1.20"_s, u"gz_1.21"_s, u"gz_1.22"_s,
         u"gz_1.23"_s, u"gz_1.24"_s, u"gz_1.25"_s, u"gz_1.26"_s, u"gz_1.27"_s});
    row("old infrared", u"OldYVVersionsList"_s, 5, {u"yv_1.220"_s}, {u"yv_1.223"_s, u"yv_1.224"_s});
    row("old dimmers", u"OldDimVersionsList"_s, 4, {u"ulm_160"_s, u"ulm_161"_s},
        {u"ulm_162"_s, u"ulm_163"_s});
    // Twenty entries: seven from 1.14 to 1.20, then thirteen from 1.121 to 1.133.
    row("old switching modules jump from 20 to 121", u"OldTRVVersionsList"_s, 20, {u"J_1.14"_s},
        {u"J_1.20"_s, u"J_1.121"_s, u"J_1.122"_s, u"J_1.123"_s, u"J_1.124"_s, u"J_1.125"_s, u"J_1.126"_s,
         u"J_1.127"_s, u"J_1.128"_s, u"J_1.129"_s, u"J_1.130"_s, u"J_1.131"_s, u"J_1.132"_s, u"J_1.133"_s});
    row("old relay cards", u"OldRELKVersionsList"_s, 2, {u"J_20/6"_s}, {u"J_20/6T"_s});
}

// Looks the list up by name in the static definitions and reads it from the module through the
// stored pointer to member, so a definition pointing at the wrong member fails here.
void TestDataModVocabulary::versionLists()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QStringList, head);
    QFETCH(QStringList, tail);

    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    const auto defs = TDataModuleNXS::versionLists();
    const auto def = std::find_if(defs.begin(), defs.end(),
                                  [&](const auto &d) { return QString::fromUtf16(d.name) == name; });
    QVERIFY(def != defs.end());
    const QStringList &list = module.*(def->list);
    QCOMPARE(list.size(), size);
    // first(n) and last(n) compare only the ends; the size check pins the count of everything
    // between.
    QCOMPARE(list.first(head.size()), head);
    QCOMPARE(list.last(tail.size()), tail);
}

void TestDataModVocabulary::versionListsAreFilledInTheirCreationOrder()
{
    // The creation order differs from the order the lists are declared in.
    const QStringList expected{
        u"KWMVersionsList"_s,   u"LXA1CVersionsList"_s,  u"ZOQVersionsList"_s,    u"QP5B5VVersionsList"_s,
        u"UX3RVersionsList"_s,  u"MVZVersionsList"_s,    u"BOSVersionsList"_s,    u"TUQVersionsList"_s,
        u"HAQVersionsList"_s,   u"YABVersionsList"_s,    u"WURVersionsList"_s,    u"CUNVersionsList"_s,
        u"FOTVersionsList"_s,   u"CH7VersionsList"_s,    u"DAWVersionsList"_s,    u"EKOVersionsList"_s,
        u"JEWVersionsList"_s,   u"TEWVersionsList"_s,    u"SIHVersionsList"_s,    u"NEKVersionsList"_s,
        u"UVE35VersionsList"_s, u"VOYVersionsList"_s,    u"PXLVersionsList"_s,    u"OldGZVersionsList"_s,
        u"OldYVVersionsList"_s, u"OldDimVersionsList"_s, u"OldTRVVersionsList"_s, u"OldRELKVersionsList"_s};
    QStringList names;
    // Collecting the pointers in a set checks that the 28 definitions point at 28 different
    // members.
    QSet<QStringList TDataModuleNXS::*> members;
    for (const auto &def : TDataModuleNXS::versionLists()) {
        names.append(QString::fromUtf16(def.name));
        members.insert(def.list);
    }
    QCOMPARE(names, expected);
    QCOMPARE(members.size(), 28);
}

// EKO_130 is absent while ZOQ_130 sits at index 9, the last of the 10 entries, and YAB has no
// YAB_80, its run ending on 70.
void TestDataModVocabulary::ekoListHoldsNoEkoIdentifierWithNumber130()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    QCOMPARE(module.EKOVersionsList.indexOf(u"EKO_130"_s), -1);
    QCOMPARE(module.EKOVersionsList.indexOf(u"ZOQ_130"_s), 9);
    QCOMPARE(module.YABVersionsList.indexOf(u"YAB_80"_s), -1);
}

// The day list holds 11 entries: index 0 covers all days, 1 to 7 the single days from Monday to
// Sunday, and 8 to 10 groups of days.
void TestDataModVocabulary::languagesAndDays()
{
    TempProgramDir dir;
    const TDataModuleNXS module(dir.path());
    QCOMPARE(module.LanguageList, (QStringList{u"NL"_s, u"FR"_s, u"DE"_s, u"EN"_s}));
    QCOMPARE(module.DOWListNL.size(), 11);
    QCOMPARE(module.DOWListNL.at(0), u"Alle dagen"_s);
    QCOMPARE(module.DOWListNL.at(1), u"Maandag"_s);
    QCOMPARE(module.DOWListNL.at(7), u"Zondag"_s);
    QCOMPARE(module.DOWListNL.at(8), u"Ma t/m vr"_s);
    QCOMPARE(module.DOWListNL.at(10), u"Za - zo"_s);
}

// Ten rows: each of the two ini names paired with each of five kinds of entry that is not a
// regular file.
void TestDataModVocabulary::filesThatAreNoRegularFilesGiveTheBuiltInTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<nonregular::Kind>("kind");
    for (const char *file : {"Functions.ini", "Flanks.ini"}) {
        const std::pair<const char *, nonregular::Kind> kinds[] = {
            {"FIFO", nonregular::Kind::Fifo},
            {"device", nonregular::Kind::Device},
            {"folder", nonregular::Kind::Folder},
            {"dangling symlink", nonregular::Kind::DanglingLink},
            {"symlink to itself", nonregular::Kind::LinkToItself},
        };
        for (const auto &[name, kind] : kinds)
            QTest::addRow("%s, %s", file, name) << QString::fromLatin1(file) << kind;
    }
}

// The entry takes the place of one ini file while the other is absent, so both lists stay
// built-in, and exactly one log message names the entry's path.
void TestDataModVocabulary::filesThatAreNoRegularFilesGiveTheBuiltInTexts()
{
    QFETCH(QString, file);
    QFETCH(nonregular::Kind, kind);
    TempProgramDir dir;
    QVERIFY(nonregular::make(kind, dir.file(file)));
    // The recorder is created before the module so it captures the messages written while the
    // constructor reads the files.
    const LogRecorder log;
    const TDataModuleNXS module(dir.path());
    QCOMPARE(module.FunctionList, kFunctions);
    QCOMPARE(module.FlankList, kFlanks);
    QCOMPARE(log.messages().filter(dir.file(file)).size(), 1);
}

QTEST_GUILESS_MAIN(TestDataModVocabulary)
#include "tst_DataModVocabulary.moc"
