/*
 * Drives SyncProgress through one fixed run of transfer events. The summary must tally each
 * outcome and the bytes moved. A terminal must see one line rewritten in place, and any other
 * stream must see nothing.
 */
#include "cli/SyncProgress.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Outcome = projectsync::TransferObserver::Outcome;

class TestSyncProgress : public QObject
{
    Q_OBJECT
private slots:
    void summaryCountsEveryOutcome();
    void aTerminalSeesOneLineRewritten();
    void elsewhereNothingButTheSummary();
};

namespace {

// The up-to-date and absent files finish without starting, and the last file starts but never
// finishes, so currentFile still names it.
void feed(SyncProgress &progress)
{
    progress.fileStarted(u"Members.xml"_s);
    progress.bytesDone(1000);
    progress.fileFinished(u"Members.xml"_s, Outcome::Fetched, 2048);
    progress.fileFinished(u"MVZ.xml"_s, Outcome::UpToDate, 0);
    progress.fileFinished(u"CH7.xml"_s, Outcome::Absent, 0);
    progress.fileStarted(u"Mobiel/iPad/Members.xml"_s);
}

} // namespace

void TestSyncProgress::summaryCountsEveryOutcome()
{
    QString err;
    QTextStream stream(&err);
    SyncProgress progress(stream, false);
    feed(progress);
    QCOMPARE(progress.currentFile(), u"Mobiel/iPad/Members.xml"_s);
    progress.fileFinished(u"x"_s, Outcome::Sent, 1024);
    // 2048 bytes fetched plus 1024 sent give 3072, shown as 3.0 KiB.
    QCOMPARE(progress.summary(),
             u"1 fetched, 1 sent (3.0 KiB), 2 skipped (1 up to date, 1 absent on the server)"_s);
}

void TestSyncProgress::aTerminalSeesOneLineRewritten()
{
    QString err;
    QTextStream stream(&err);
    SyncProgress progress(stream, true);
    feed(progress);
    progress.endLine();
    QVERIFY(!err.contains(u'\n'));
    // Each update begins with a carriage return and the erase-line escape, so it overwrites the
    // one before.
    QVERIFY(err.contains(u"\r\x1b[K0 file(s), 1000 bytes: Members.xml"_s));
    // One file and 2.0 KiB are the 2048 fetched bytes; the up-to-date and absent files add nothing
    // to the count.
    QVERIFY(err.contains(u"\r\x1b[K1 file(s), 2.0 KiB: Mobiel/iPad/Members.xml"_s));
    QVERIFY(err.endsWith(u"\r\x1b[K"_s));
}

void TestSyncProgress::elsewhereNothingButTheSummary()
{
    QString err;
    QTextStream stream(&err);
    SyncProgress progress(stream, false);
    feed(progress);
    progress.endLine();
    QVERIFY(err.isEmpty());
}

QTEST_GUILESS_MAIN(TestSyncProgress)
#include "tst_SyncProgress.moc"
