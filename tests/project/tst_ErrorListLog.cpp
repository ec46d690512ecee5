/*
 * Tests for ErrorListLog, which keeps error lines in a QStringList and a file-name string owned by
 * the caller. It stamps each line with the time from a Clock and writes the whole list to a dated
 * file in a LogList folder under the project path. SetErrorListFileName chooses the file, which
 * also removes old logs, and AddErrorList appends a line and rewrites the file; DeleteOldFiles
 * prunes by age on its own. FixedClock returns whatever time the test sets, so names and stamps
 * are predictable, while the age tests date files against the real current time. The last test
 * checks that TDataModuleNXS gives the same results through its own fields.
 */
#include "project/errorlog/ErrorListLog.h"

#include "project/TDataModuleNXS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using errorlog::ErrorListLog;

namespace {

// A clock that stands where the test puts it.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    // Lets a test move time between calls, for example to another day, so that the next
    // SetErrorListFileName picks another file name.
    void set(QDateTime at) { m_at = std::move(at); }

private:
    QDateTime m_at;
};

// The default time of day is what the expected " @ 14:05:09" stamps in these tests come from.
QDateTime at(int year, int month, int day, int hour = 14, int minute = 5, int second = 9)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Gives "<missing>" rather than empty bytes when the file cannot be opened, so an absent file
// never matches an expected empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes the bytes, then backdates the file. A failed QVERIFY here returns from this helper only;
// the calling test goes on running.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Flushing before setFileTime matters: bytes still buffered would be written at close and move
    // the modification time back to now, undoing the backdating the age tests rely on.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestErrorListLog : public QObject
{
    Q_OBJECT
private slots:
    void fileNameIsDatedInTheLogFolder_data();
    void fileNameIsDatedInTheLogFolder();
    void sameDayAndNameContinuesTheFile_data();
    void sameDayAndNameContinuesTheFile();
    void addWritesEveryLineInUtf8WithCrLf();
    void aRewriteReplacesTheFileInsteadOfWritingIntoIt();
    void withoutAChosenFileLinesStayInMemory();
    void deleteOldFilesGoesByAge_data();
    void deleteOldFilesGoesByAge();
    void deleteOldFilesLeavesFoldersAndOtherPatterns();
    void deleteOldFilesWithoutAFolderDoesNothing();
    void choosingAFileRemovesOldLogs();
    void theDataModuleKeepsItsLogInItsFields();
};

// With or without a trailing separator on the project path the name comes out the same, so exactly
// one '/' must go between the path and LogList. At 23:59:59 the name still takes the clock's own
// day.
void TestErrorListLog::fileNameIsDatedInTheLogFolder_data()
{
    QTest::addColumn<bool>("trailingSeparator");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Sync, 2 March 2016")
        << true << u"Sync"_s << at(2016, 3, 2) << u"LogList/LoglistSync2016-03-02.txt"_s;
    QTest::newRow("no trailing separator")
        << false << u"Sync"_s << at(2016, 3, 2) << u"LogList/LoglistSync2016-03-02.txt"_s;
    QTest::newRow("last second of the year")
        << true << u"Rules"_s << at(2025, 12, 31, 23, 59, 59) << u"LogList/LoglistRules2025-12-31.txt"_s;
}

void TestErrorListLog::fileNameIsDatedInTheLogFolder()
{
    QFETCH(bool, trailingSeparator);
    QFETCH(QString, name);
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QTemporaryDir project;
    const FixedClock clock(when);
    QStringList list{u"left over"_s};
    QString fileName;
    // A temporary object is enough, because the results land in the list and fileName the caller
    // passed by reference.
    ErrorListLog(list, fileName, clock)
        .SetErrorListFileName(project.path() + (trailingSeparator ? u"/"_s : u""_s), name);
    QCOMPARE(fileName, project.path() + u'/' + expected);
    QVERIFY(QFileInfo(project.path() + u"/LogList"_s).isDir());
    // The left-over entry is dropped: choosing a file that does not exist yet starts an empty
    // list.
    QVERIFY(list.isEmpty());
}

// Only a second choice with the same name on the same day, which leads to the same file, keeps the
// earlier line. Another name, or the next day even one second past midnight, gives a new file and
// an empty list.
void TestErrorListLog::sameDayAndNameContinuesTheFile_data()
{
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QDateTime>("secondWhen");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("same day, same name")
        << u"Sync"_s << at(2016, 3, 2, 18, 0, 0) << QStringList{u"Connection lost @ 14:05:09"_s};
    QTest::newRow("same day, other name") << u"Rules"_s << at(2016, 3, 2, 18, 0, 0) << QStringList{};
    QTest::newRow("next day, same name") << u"Sync"_s << at(2016, 3, 3, 0, 0, 1) << QStringList{};
}

void TestErrorListLog::sameDayAndNameContinuesTheFile()
{
    QFETCH(QString, secondName);
    QFETCH(QDateTime, secondWhen);
    QFETCH(QStringList, expected);
    QTemporaryDir project;
    FixedClock clock(at(2016, 3, 2));
    QStringList list;
    QString fileName;
    // Passing the C locale fixes how the time stamp is formatted, so the expected " @ hh:mm:ss"
    // text holds on any machine.
    ErrorListLog log(list, fileName, clock, QLocale::c());
    log.SetErrorListFileName(project.path(), u"Sync"_s);
    log.AddErrorList(u"Connection lost"_s);
    clock.set(secondWhen);
    log.SetErrorListFileName(project.path(), secondName);
    QCOMPARE(list, expected);
}

void TestErrorListLog::addWritesEveryLineInUtf8WithCrLf()
{
    QTemporaryDir project;
    FixedClock clock(at(2016, 3, 2));
    QStringList list;
    QString fileName;
    ErrorListLog log(list, fileName, clock, QLocale::c());
    log.SetErrorListFileName(project.path(), u"Sync"_s);
    log.AddErrorList(u"Connection lost"_s);
    clock.set(at(2016, 3, 2, 14, 6, 0));
    // The non-ASCII quotes show that the file is UTF-8. The expected bytes show CR LF after every
    // line, and each line carries the clock time of its own add.
    log.AddErrorList(u"Bestand “Members.xml” niet gevonden"_s);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0], u"Connection lost @ 14:05:09"_s);
    QCOMPARE(readAll(fileName),
             u"Connection lost @ 14:05:09\r\nBestand “Members.xml” niet gevonden @ 14:06:00\r\n"_s.toUtf8());
}

// The rewrite goes to a new file that then takes the old one's name: the old file is never written
// in place, so a rewrite that fails half-way leaves it whole. A hard link to the old file shows it.
void TestErrorListLog::aRewriteReplacesTheFileInsteadOfWritingIntoIt()
{
    QTemporaryDir project;
    const FixedClock clock(at(2016, 3, 2));
    QStringList list;
    QString fileName;
    ErrorListLog log(list, fileName, clock, QLocale::c());
    log.SetErrorListFileName(project.path(), u"Sync"_s);
    log.AddErrorList(u"first"_s);
    const QString previous = project.filePath(u"previous"_s);
    // A second hard link keeps the old file's data reachable under "previous". Had the rewrite
    // written into that same file, "previous" would show the second line too.
    QVERIFY(::link(QFile::encodeName(fileName).constData(), QFile::encodeName(previous).constData()) == 0);
    log.AddErrorList(u"second"_s);
    QCOMPARE(readAll(previous), QByteArray("first @ 14:05:09\r\n"));
    QCOMPARE(readAll(fileName), QByteArray("first @ 14:05:09\r\nsecond @ 14:05:09\r\n"));
}

// A line added before any file is chosen does not survive the choice. A choice with an empty
// project path leaves fileName empty, so lines then stay only in the list.
void TestErrorListLog::withoutAChosenFileLinesStayInMemory()
{
    const FixedClock clock(at(2016, 3, 2));
    QStringList list;
    QString fileName;
    ErrorListLog log(list, fileName, clock, QLocale::c());
    log.AddErrorList(u"early"_s);
    log.SetErrorListFileName(QString(), u"Sync"_s);
    log.AddErrorList(u"no project"_s);
    QCOMPARE(list, QStringList{u"no project @ 14:05:09"_s});
    QVERIFY(fileName.isEmpty());
}

// The limit is 60 days: a file one minute older is deleted, and one an hour younger is kept.
void TestErrorListLog::deleteOldFilesGoesByAge_data()
{
    QTest::addColumn<qint64>("ageMinutes");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("60 days and a minute") << qint64(60 * 24 * 60 + 1) << true;
    QTest::newRow("59 days 23 hours") << qint64(60 * 24 * 60 - 60) << false;
    QTest::newRow("a year") << qint64(365 * 24 * 60) << true;
    QTest::newRow("today") << qint64(0) << false;
}

void TestErrorListLog::deleteOldFilesGoesByAge()
{
    QFETCH(qint64, ageMinutes);
    QFETCH(bool, deleted);
    QTemporaryDir dir;
    // Modification times live on the real clock, so the file ages are built from the real current
    // time, and the fixed clock is set to that same instant so both agree.
    const QDateTime now = QDateTime::currentDateTime();
    const FixedClock clock(now);
    const QString file = dir.filePath(u"LoglistSync.txt"_s);
    writeFile(file, "x", now.addSecs(-ageMinutes * 60));
    // The folder is passed with a trailing '/', the pattern as a wildcard, and 60 as the age limit
    // in days, as the data rows show.
    ErrorListLog::DeleteOldFiles(dir.path() + u'/', u"*.txt"_s, 60, clock);
    QCOMPARE(!QFile::exists(file), deleted);
}

void TestErrorListLog::deleteOldFilesLeavesFoldersAndOtherPatterns()
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    const FixedClock clock(now);
    const QDateTime old = now.addDays(-90);
    // A folder whose name matches *.txt is kept, and so is a file that does not match. A hidden
    // file that matches is deleted, so the pattern also covers dot-files.
    QVERIFY(QDir(dir.path()).mkdir(u"old.txt"_s));
    writeFile(dir.filePath(u"notes.log"_s), "x", old);
    writeFile(dir.filePath(u".hidden.txt"_s), "x", old);
    ErrorListLog::DeleteOldFiles(dir.path() + u'/', u"*.txt"_s, 60, clock);
    QVERIFY(QFileInfo(dir.filePath(u"old.txt"_s)).isDir());
    QVERIFY(QFile::exists(dir.filePath(u"notes.log"_s)));
    QVERIFY(!QFile::exists(dir.filePath(u".hidden.txt"_s)));
}

void TestErrorListLog::deleteOldFilesWithoutAFolderDoesNothing()
{
    const FixedClock clock(QDateTime::currentDateTime());
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a.txt"_s), "x", QDateTime::currentDateTime().addDays(-90));
    const QString cwd = QDir::currentPath();
    // The current directory is switched to the folder holding an old matching file, so an empty
    // folder argument read as a relative path would reach it. A folder that does not exist must
    // likewise delete nothing.
    QDir::setCurrent(dir.path());
    ErrorListLog::DeleteOldFiles(QString(), u"*.txt"_s, 60, clock);
    ErrorListLog::DeleteOldFiles(dir.filePath(u"missing/"_s), u"*.txt"_s, 60, clock);
    QDir::setCurrent(cwd);
    QVERIFY(QFile::exists(dir.filePath(u"a.txt"_s)));
}

void TestErrorListLog::choosingAFileRemovesOldLogs()
{
    QTemporaryDir project;
    const QDateTime now = QDateTime::currentDateTime();
    const FixedClock clock(now);
    QVERIFY(QDir(project.path()).mkdir(u"LogList"_s));
    const QString old = project.filePath(u"LogList/LoglistSync2000-01-01.txt"_s);
    // A 61-day-old log matching the pattern is removed when a file is chosen, even though its name
    // is for another day.
    writeFile(old, "x", now.addDays(-61));
    QStringList list;
    QString fileName;
    ErrorListLog(list, fileName, clock).SetErrorListFileName(project.path(), u"Sync"_s);
    QVERIFY(!QFile::exists(old));
}

// The module takes its program folder in the constructor, its clock from setClock and the project
// folder from ProjDir, and fills ErrorListName and ErrorList. Only the text before the time stamp
// is compared, since no locale is passed here.
void TestErrorListLog::theDataModuleKeepsItsLogInItsFields()
{
    QTemporaryDir program;
    QTemporaryDir project;
    const FixedClock clock(at(2016, 3, 2));
    TDataModuleNXS module(program.path());
    module.setClock(clock);
    module.ProjDir = project.path() + u'/';
    module.SetErrorListFileName(u"Sync"_s);
    module.AddErrorList(u"Connection lost"_s);
    QCOMPARE(module.ErrorListName, project.path() + u"/LogList/LoglistSync2016-03-02.txt"_s);
    QCOMPARE(module.ErrorList.size(), 1);
    QVERIFY(module.ErrorList[0].startsWith(u"Connection lost @ "_s));
}

QTEST_GUILESS_MAIN(TestErrorListLog)
#include "tst_ErrorListLog.moc"
