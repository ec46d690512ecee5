#include "project/sync/EarlyWriteback.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using projectsync::EarlyWriteback;

class TestEarlyWriteback : public QObject
{
    Q_OBJECT
private slots:
    // Handing parts of a file to the disk early, buffered bytes included, leaves the file committed
    // exactly as written.
    void fileCommittedAsWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray expected;
        QSaveFile file(dir.filePath(u"large"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        EarlyWriteback writeback(file);
        // Odd-sized writes, so that the steps fall inside blocks and some bytes wait in the buffer.
        for (int block = 0; block < 700; ++block) {
            const QByteArray bytes(30001, char('a' + block % 26));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            expected += bytes;
            writeback.written(expected.size());
        }
        QVERIFY(file.commit());
        QFile written(dir.filePath(u"large"_s));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == expected);
    }

    // A small file never reaches a step; nothing is handed over early and the file is intact.
    void smallFileUntouched()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSaveFile file(dir.filePath(u"small"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        EarlyWriteback writeback(file);
        file.write("version=1\n");
        writeback.written(10);
        QVERIFY(file.commit());
        QFile written(dir.filePath(u"small"_s));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("version=1\n"));
    }
};

QTEST_GUILESS_MAIN(TestEarlyWriteback)
#include "tst_EarlyWriteback.moc"
