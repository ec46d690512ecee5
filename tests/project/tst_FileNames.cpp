/*
 * Table test of the FileNames lookups, each of which maps a file number within one group to a file
 * name. Every row gives the group, the number and the expected name, with an empty QString for a
 * number outside the group's range.
 */
#include "project/sync/FileNames.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFileNames : public QObject
{
    Q_OBJECT
private slots:
    void lookUp_data();
    void lookUp();
};

// Each group has rows for its first entry, a sample, its last entry and one past the end. Project
// and touch give number 0 to the settings file, mobiel starts at Members.xml and serverdata has
// two entries; a negative number is tested for project.
void TestFileNames::lookUp_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("nr");
    QTest::addColumn<QString>("name");

    QTest::newRow("project 0 is the settings") << u"project"_s << 0 << u"ProjSett.ini"_s;
    QTest::newRow("project 1") << u"project"_s << 1 << u"Members.xml"_s;
    QTest::newRow("project keeps capitals") << u"project"_s << 32 << u"NuVoPlayers.xml"_s;
    QTest::newRow("project last") << u"project"_s << 33 << u"NuvoFavorites.xml"_s;
    QTest::newRow("project past the end") << u"project"_s << 34 << QString();
    QTest::newRow("project negative") << u"project"_s << -1 << QString();
    QTest::newRow("mobile has no settings") << u"mobiel"_s << 0 << u"Members.xml"_s;
    QTest::newRow("mobile last") << u"mobiel"_s << 5 << u"iPhoneSettings.xml"_s;
    QTest::newRow("mobile past the end") << u"mobiel"_s << 6 << QString();
    QTest::newRow("touch 0 is the settings") << u"touch"_s << 0 << u"ProjSett.ini"_s;
    QTest::newRow("touch speed buttons differ") << u"touch"_s << 15 << u"MTSpeedButtons.xml"_s;
    QTest::newRow("touch past the end") << u"touch"_s << 16 << QString();
    QTest::newRow("server data 0") << u"serverdata"_s << 0 << u"WOLAct.xml"_s;
    QTest::newRow("server data 1") << u"serverdata"_s << 1 << u"React.xml"_s;
    QTest::newRow("server data past the end") << u"serverdata"_s << 2 << QString();
}

void TestFileNames::lookUp()
{
    QFETCH(QString, group);
    QFETCH(int, nr);
    QFETCH(QString, name);
    // The four lookups take the same argument, so the chain only picks which one to call. Any
    // group other than the first three falls to ServerDataFileName.
    const auto lookUp = group == u"project"  ? FileNames::ProjectFileName
                        : group == u"mobiel" ? FileNames::MobielFileName
                        : group == u"touch"  ? FileNames::TouchFileName
                                             : FileNames::ServerDataFileName;
    QCOMPARE(lookUp(nr), name);
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_FileNames.moc"
