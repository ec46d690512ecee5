// Where the program keeps its files: beside a portable copy, in the user's XDG folders when installed.
#include "platform/core/AppLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// init() gives every test, and every row of a data-driven test, its own temporary root with
// program, config, system, cache and data folders.
class TestAppLocations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void choosesPortableOrPerUser_data();
    void choosesPortableOrPerUser();
    void readOnlyFolderWithoutSettingsIsPerUser();
    void systemCopiesAreReadAndAdoptedForTheUserOnly();
    void foldersAreCreated();

private:
    void write(const QString &path, const QByteArray &bytes);
    // Held as a pointer so init() can replace the whole folder before each test.
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestAppLocations::init()
{
    // Assigning a new directory destroys the previous one, and with it the previous test's folder.
    m_root = std::make_unique<QTemporaryDir>();
    QDir root(m_root->path());
    for (const QString &dir : {u"program"_s, u"config"_s, u"system"_s, u"cache"_s, u"data"_s})
        QVERIFY(root.mkpath(dir));
    // The XDG variables point the per-user and system locations into the temporary root, so no
    // real home folder is read or written. XDG_CONFIG_DIRS plays the part of the system-wide
    // config folders.
    qputenv("XDG_CONFIG_HOME", root.filePath(u"config"_s).toUtf8());
    qputenv("XDG_CONFIG_DIRS", root.filePath(u"system"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath(u"cache"_s).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(u"data"_s).toUtf8());
}

// A failing QVERIFY here returns only from this helper, so the calling test carries on after the
// failure is logged. Parent folders are made first so that paths in subfolders can be written.
void TestAppLocations::write(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// holdsSettings puts NXMessages.ini in the program folder. installedThere makes the program folder
// the installed location. Only an installed folder without settings is expected to be per-user.
void TestAppLocations::choosesPortableOrPerUser_data()
{
    QTest::addColumn<bool>("holdsSettings");
    QTest::addColumn<bool>("installedThere");
    QTest::addColumn<bool>("portable");
    QTest::newRow("writable folder") << false << false << true;
    QTest::newRow("folder with its settings") << true << false << true;
    QTest::newRow("installed folder with settings") << true << true << true;
    // Root may write to /usr/bin, yet an installed copy keeps one user's settings elsewhere.
    QTest::newRow("installed folder") << false << true << false;
}

void TestAppLocations::choosesPortableOrPerUser()
{
    QFETCH(bool, holdsSettings);
    QFETCH(bool, installedThere);
    QFETCH(bool, portable);
    const QDir root(m_root->path());
    const QString program = root.filePath(u"program"_s);
    if (holdsSettings)
        write(QDir(program).filePath(u"NXMessages.ini"_s), "[Server]\n");
    // The second argument is the installed location. Passing the program folder itself marks this
    // copy as installed, and the "elsewhere" path marks it as not installed.
    const AppLocations locations =
        AppLocations::forProgram(program, installedThere ? program : root.filePath(u"elsewhere"_s));
    QCOMPARE(locations.isPortable(), portable);
    // A portable copy keeps config, cache and data in the program folder itself, with LocalDir
    // inside it. A per-user copy uses a subfolder of each XDG folder, and LocalDir sits under the
    // data one.
    if (portable) {
        QCOMPARE(locations.configDir(), program);
        QCOMPARE(locations.cacheDir(), program);
        QCOMPARE(locations.dataDir(), program);
        QCOMPARE(locations.localDir(), QDir(program).filePath(u"LocalDir"_s));
        QCOMPARE(locations.configFile(u"NXMessages.ini"_s), QDir(program).filePath(u"NXMessages.ini"_s));
    } else {
        QCOMPARE(locations.configDir(), root.filePath(u"config/norvex"_s));
        QCOMPARE(locations.cacheDir(), root.filePath(u"cache/norvex"_s));
        QCOMPARE(locations.dataDir(), root.filePath(u"data/norvex"_s));
        QCOMPARE(locations.localDir(), root.filePath(u"data/norvex/LocalDir"_s));
        // In the per-user branch the test checks writableConfigFile, where a write of the settings
        // goes, under the user's config folder.
        QCOMPARE(locations.writableConfigFile(u"NXMessages.ini"_s),
                 root.filePath(u"config/norvex/NXMessages.ini"_s));
    }
}

void TestAppLocations::readOnlyFolderWithoutSettingsIsPerUser()
{
    const QDir root(m_root->path());
    const QString program = root.filePath(u"program"_s);
    // Removing the owner's write bit makes the folder unwritable. Root ignores permission bits, so
    // for root the test is skipped.
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (::geteuid() == 0)
        QSKIP("root writes to read-only folders");
    // The folder holds no settings and is not installed, but it cannot be written, so the copy is
    // not portable.
    const AppLocations locations = AppLocations::forProgram(program, root.filePath(u"elsewhere"_s));
    QVERIFY(!locations.isPortable());
    QCOMPARE(locations.configDir(), root.filePath(u"config/norvex"_s));
}

// The system folder holds Functions.ini and NXMessages.ini, and the user's folder holds
// Flanks.ini. configFile() returns the user's copy if there is one, otherwise the system copy, and
// otherwise the user's path. That last case is nxs.ini, which exists nowhere.
void TestAppLocations::systemCopiesAreReadAndAdoptedForTheUserOnly()
{
    const QDir root(m_root->path());
    write(root.filePath(u"system/norvex/Functions.ini"_s), "[Functions]\n0=Nul\n");
    write(root.filePath(u"system/norvex/NXMessages.ini"_s), "[Server]\nHost=server.lan\n");
    write(root.filePath(u"config/norvex/Flanks.ini"_s), "[Flanks]\n");
    const AppLocations locations = AppLocations::perUser();
    QCOMPARE(locations.configFile(u"Functions.ini"_s), root.filePath(u"system/norvex/Functions.ini"_s));
    QCOMPARE(locations.configFile(u"Flanks.ini"_s), root.filePath(u"config/norvex/Flanks.ini"_s));
    QCOMPARE(locations.configFile(u"nxs.ini"_s), root.filePath(u"config/norvex/nxs.ini"_s));

    QString error;
    // adoptSystemCopy copies the system file into the user's config folder. The copy must not be
    // readable or writable by group or others.
    QVERIFY2(locations.adoptSystemCopy(u"NXMessages.ini"_s, &error), qPrintable(error));
    const QString adopted = root.filePath(u"config/norvex/NXMessages.ini"_s);
    QFile copy(adopted);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("[Server]\nHost=server.lan\n"));
    QCOMPARE(QFile::permissions(adopted) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // The user's own copy wins from then on and is never replaced.
    QCOMPARE(locations.configFile(u"NXMessages.ini"_s), adopted);
    // The system copy is changed and adopted again. Reading the open copy from its start shows
    // that the user's file keeps its first contents.
    write(root.filePath(u"system/norvex/NXMessages.ini"_s), "[Server]\nHost=changed\n");
    QVERIFY(locations.adoptSystemCopy(u"NXMessages.ini"_s, &error));
    QVERIFY(copy.seek(0));
    QCOMPARE(copy.readAll(), QByteArray("[Server]\nHost=server.lan\n"));
    // Nothing to adopt is no error.
    QVERIFY(locations.adoptSystemCopy(u"nxs.ini"_s, &error));
    QVERIFY(!QFile::exists(root.filePath(u"config/norvex/nxs.ini"_s)));
}

void TestAppLocations::foldersAreCreated()
{
    const QDir root(m_root->path());
    const AppLocations locations = AppLocations::perUser();
    QString error;
    QVERIFY2(locations.createFolders(&error), qPrintable(error));
    for (const QString &dir : {u"config/norvex"_s, u"cache/norvex"_s, u"data/norvex"_s})
        QVERIFY2(QFileInfo(root.filePath(dir)).isDir(), qPrintable(dir));

    // A file where a folder should be cannot become one.
    write(root.filePath(u"blocked"_s), "x");
    qputenv("XDG_CACHE_HOME", root.filePath(u"blocked"_s).toUtf8());
    QVERIFY(!AppLocations::perUser().createFolders(&error));
    QCOMPARE(error, root.filePath(u"blocked/norvex"_s));
}

QTEST_MAIN(TestAppLocations)
#include "tst_AppLocations.moc"
