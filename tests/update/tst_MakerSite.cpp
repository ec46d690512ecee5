/*
 * Tests how MakerSite::fromSettings picks the maker's web address: the [Maker] URL from
 * NXMessages.ini in the given folder, or MakerSite::kDefaultAddress when the file, section or
 * value is missing or empty, or the file is a pipe. home() and page() are then checked for joining
 * with exactly one slash.
 */
#include "tools/testkit/TempProgramDir.h"

#include "update/MakerSite.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestMakerSite : public QObject
{
    Q_OBJECT
private slots:
    void addressFromSettingsOrBuiltIn_data();
    void addressFromSettingsOrBuiltIn();
    void settingsThatAreNoFileGiveTheBuiltInAddress();
};

void TestMakerSite::addressFromSettingsOrBuiltIn_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("help");

    const QString builtIn = MakerSite::kDefaultAddress;
    QTest::newRow("no settings file")
        << QByteArray() << builtIn + u'/' << builtIn + u"/SrvMsgManualNL/Introductie.html"_s;
    QTest::newRow("no Maker section") << QByteArray("[Server]\nHost=h\n") << builtIn + u'/'
                                      << builtIn + u"/SrvMsgManualNL/Introductie.html"_s;
    QTest::newRow("empty URL") << QByteArray("[Maker]\nURL=\n") << builtIn + u'/'
                               << builtIn + u"/SrvMsgManualNL/Introductie.html"_s;
    // Lower-case section and key names still take effect, so the lookup does not depend on case.
    QTest::newRow("override") << QByteArray("[maker]\nurl=http://127.0.0.1:8080\n")
                              << u"http://127.0.0.1:8080/"_s
                              << u"http://127.0.0.1:8080/SrvMsgManualNL/Introductie.html"_s;
    // A trailing slash on the URL gives the same home and pages as none, so joining never doubles
    // the slash.
    QTest::newRow("override with trailing slash")
        << QByteArray("[Maker]\nURL=http://127.0.0.1:8080/\n") << u"http://127.0.0.1:8080/"_s
        << u"http://127.0.0.1:8080/SrvMsgManualNL/Introductie.html"_s;
}

void TestMakerSite::addressFromSettingsOrBuiltIn()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, home);
    QFETCH(QString, help);
    TempProgramDir dir;
    // A null array leaves the folder without a settings file; the other rows write theirs, even
    // where the Maker section is absent.
    if (!settings.isNull())
        dir.write(u"NXMessages.ini"_s, settings);
    const MakerSite site = MakerSite::fromSettings(dir.path());
    QCOMPARE(site.home().toString(), home);
    QCOMPARE(site.page(u"/SrvMsgManualNL/Introductie.html"_s).toString(), help);
    // A page path with or without its leading slash yields the same URL.
    QCOMPARE(site.page(u"Software/Update.ini"_s), site.page(u"/Software/Update.ini"_s));
}

// A pipe in place of the settings file would keep the start waiting for a writer.
void TestMakerSite::settingsThatAreNoFileGiveTheBuiltInAddress()
{
    const TempProgramDir dir;
    // mkfifo returns 0 once the pipe exists at the settings file's path, readable and writable by
    // the owner only.
    QCOMPARE(mkfifo(QFile::encodeName(dir.file(u"NXMessages.ini"_s)).constData(), 0600), 0);
    QCOMPARE(MakerSite::fromSettings(dir.path()).address(), MakerSite::kDefaultAddress);
}

QTEST_GUILESS_MAIN(TestMakerSite)
#include "tst_MakerSite.moc"
