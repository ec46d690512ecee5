// The member names the monitor shows, from a project's Members.xml, and the project it takes them from.
#include "monitor/MemberNames.h"
#include "monitor/MonitorProject.h"
#include "monitor/MonitorRow.h"
#include "tests/support/MembersFile.h"
#include "tests/support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace monitor;

// QtTest runs each private slot as one test; a slot named X_data fills the table that X then reads
// row by row with QFETCH, so X runs once per row.
class TestMemberNames : public QObject
{
    Q_OBJECT
private slots:
    void nameLookup_data();
    void nameLookup();
    void functionText_data();
    void functionText();
    void replacedMembersFileIsReadAgain_data();
    void replacedMembersFileIsReadAgain();
    void malformedMembersFileIsReported();
    void projectChoice_data();
    void projectChoice();
};

// Each row gives a group and address to look up and the text the row must show. Both rows at 2/5
// expect the first of the two members written there, so the first member listed at an address is
// the one shown.
void TestMemberNames::nameLookup_data()
{
    QTest::addColumn<bool>("withMembersFile");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("known member") << true << 1 << 20 << u"Relais keuken"_s;
    QTest::newRow("first of two at one address") << true << 2 << 5 << u"Temperatuur living"_s;
    QTest::newRow("group 15, address 255") << true << 15 << 255 << u"Uitschakelen"_s;
    QTest::newRow("unknown address") << true << 1 << 21 << u"Undefined Member"_s;
    QTest::newRow("unknown group") << true << 3 << 20 << u"Undefined Member"_s;
    QTest::newRow("project without Members.xml") << false << 1 << 20 << u"Undefined Member"_s;
}

void TestMemberNames::nameLookup()
{
    QFETCH(bool, withMembersFile);
    QFETCH(int, group);
    QFETCH(int, address);
    QFETCH(QString, shown);
    // The temporary folder stands in for a project folder and is removed when the test function
    // returns, so each row starts from an empty project.
    QTemporaryDir project;
    if (withMembersFile) {
        // The packet lists each member as name, group and address; 2/5 appears twice on purpose
        // for the "first of two" row.
        testfiles::writeFile(project.filePath(u"Members.xml"_s),
                             membersfile::packet({{u"Relais keuken"_s, 1, 20},
                                                  {u"Temperatuur living"_s, 2, 5},
                                                  {u"Tweede op 2/5"_s, 2, 5},
                                                  {u"Uitschakelen"_s, 15, 255}}));
    }
    MemberNames names;
    names.setProjectDir(project.path());
    // problem() is empty exactly when Members.xml was written, so a project without the file
    // reports why it has no names.
    QCOMPARE(names.problem().isEmpty(), withMembersFile);
    // The fourth field is the looked-up name as name() returns it; the function code 3 plays no
    // part in this test.
    const MonitorRow row{1, 0, Telegram::of(group, address, 3), names.name(group, address)};
    QCOMPARE(row.shownName(), shown);
    // name() gives a null string when nothing matches, and shownName() then shows
    // kUndefinedMember, so the row's own name is null exactly for the undefined rows.
    QCOMPARE(row.name.isNull(), shown == kUndefinedMember);
}

// The list holds the function texts indexed by function code. A code past the end of the list is
// shown as its decimal number: code 15 with four texts gives "15".
void TestMemberNames::functionText_data()
{
    QTest::addColumn<QStringList>("functionTexts");
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("text");
    const QStringList defaults{u"Null"_s, u"Reset"_s, u"Toggle"_s, u"Set"_s};
    QTest::newRow("Null") << defaults << 0 << u"Null"_s;
    QTest::newRow("Set") << defaults << 3 << u"Set"_s;
    // A shorter list, as Functions.ini may give, takes the place of the defaults: code 1 picks its
    // second entry.
    QTest::newRow("from Functions.ini") << QStringList{u"Nul"_s, u"Uit"_s} << 1 << u"Uit"_s;
    QTest::newRow("beyond the list: the code") << defaults << 15 << u"15"_s;
}

void TestMemberNames::functionText()
{
    QFETCH(QStringList, functionTexts);
    QFETCH(int, function);
    QFETCH(QString, text);
    // The name is left empty because only the function code of the telegram decides the text.
    const MonitorRow row{1, 0, Telegram::of(0, 0, function), QString()};
    QCOMPARE(row.functionText(functionTexts), text);
}

// Writing over the file keeps the same file. Renaming another file over it puts a new file under
// the same path, so the names must follow the path and not only the file first opened.
void TestMemberNames::replacedMembersFileIsReadAgain_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::newRow("written over") << false;
    QTest::newRow("renamed over, as a pull does") << true;
}

void TestMemberNames::replacedMembersFileIsReadAgain()
{
    QFETCH(bool, byRename);
    QTemporaryDir project;
    const QString file = project.filePath(u"Members.xml"_s);
    testfiles::writeFile(file, membersfile::packet({{u"Oude naam"_s, 4, 40}}));
    MemberNames names;
    names.setProjectDir(project.path());
    QCOMPARE(names.name(4, 40), u"Oude naam"_s);

    // The spy is created before the file changes, so a changed signal sent while the file is being
    // replaced is still counted.
    QSignalSpy changed(&names, &MemberNames::changed);
    const QByteArray next = membersfile::packet({{u"Nieuwe naam"_s, 4, 40}, {u"Erbij"_s, 4, 41}});
    if (byRename) {
        testfiles::writeFile(project.filePath(u"Members.new"_s), next);
        // QFile::rename does not replace an existing target, so the old file is removed first.
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(project.filePath(u"Members.new"_s), file));
    } else {
        testfiles::writeFile(file, next);
    }
    // wait() runs the event loop for up to five seconds until changed is sent. QTRY_COMPARE keeps
    // polling in case that signal comes before the new names are in.
    QVERIFY(changed.wait(5000));
    QTRY_COMPARE(names.name(4, 40), u"Nieuwe naam"_s);
    QCOMPARE(names.name(4, 41), u"Erbij"_s);

    // Gone: no names, and the reason why.
    QVERIFY(QFile::remove(file));
    // Once the file is gone, lookups return null and problem() says the file does not exist,
    // rather than keeping the old names.
    QTRY_VERIFY(names.name(4, 40).isNull());
    QVERIFY(names.problem().contains(u"does not exist"_s));
}

void TestMemberNames::malformedMembersFileIsReported()
{
    QTemporaryDir project;
    // Only the opening tags are written, so the XML ends before its elements close.
    testfiles::writeFile(project.filePath(u"Members.xml"_s), "<DATAPACKET><METADATA>");
    MemberNames names;
    names.setProjectDir(project.path());
    QCOMPARE(names.count(), 0);
    QVERIFY(names.problem().contains(u"Members.xml"_s));
}

// Each row gives the folders to make in LocalDir, the project the settings name, and the project
// choose() must return. An empty QString means no setting, or no project chosen.
void TestMemberNames::projectChoice_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the only project") << QStringList{u"Villa"_s} << QString() << u"Villa"_s;
    QTest::newRow("two: none without a setting") << QStringList{u"A"_s, u"B"_s} << QString() << QString();
    QTest::newRow("two: the one the settings name") << QStringList{u"A"_s, u"B"_s} << u"B"_s << u"B"_s;
    QTest::newRow("no LocalDir content") << QStringList{} << QString() << QString();
}

void TestMemberNames::projectChoice()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, configured);
    QFETCH(QString, chosen);
    QTemporaryDir localDir;
    // projects() is compared with this list as it stands, so it must list the folders in this
    // order.
    for (const QString &folder : folders)
        QVERIFY(QDir(localDir.path()).mkdir(folder));
    // A stray file in LocalDir is not a project.
    testfiles::writeFile(localDir.filePath(u"notes.txt"_s), "x");
    // notes.txt must be neither chosen nor listed, even in the "only project" row.
    QCOMPARE(MonitorProject::choose(localDir.path(), configured), chosen);
    QCOMPARE(MonitorProject::projects(localDir.path()), folders);
}

// The test runs without a GUI, but the event loop still runs for the spy's wait and for the QTRY
// macros.
QTEST_GUILESS_MAIN(TestMemberNames)
#include "tst_MemberNames.moc"
