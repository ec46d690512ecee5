#include "project/sync/EarlyWriteback.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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

    // Every 8 MiB the bytes written since the last step are handed over, one range after the other
    // with no gap, on the file's open descriptor, as the data arrives in odd-sized blocks.
    void rangesAreAskedForAsTheFileGrows_data()
    {
        QTest::addColumn<bool>("unbuffered");
        QTest::newRow("buffered") << false;
        QTest::newRow("unbuffered, as the download writes") << true;
    }
    void rangesAreAskedForAsTheFileGrows()
    {
        QFETCH(bool, unbuffered);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSaveFile file(dir.filePath(u"large"_s));
        QVERIFY(file.open(unbuffered ? QIODevice::WriteOnly | QIODevice::Unbuffered : QIODevice::WriteOnly));
        QList<std::pair<qint64, qint64>> ranges;
        EarlyWriteback writeback(file, [&](QFileDevice &device, qint64 offset, qint64 length) {
            QVERIFY(device.handle() >= 0);
            // What is handed over is on its way to the file already, not waiting in a buffer.
            struct stat status;
            QCOMPARE(::fstat(device.handle(), &status), 0);
            QCOMPARE(qint64(status.st_size), offset + length);
            ranges.append({offset, length});
        });
        const qint64 block = 30001;
        qint64 total = 0;
        for (int i = 0; i < 900; ++i) {
            QCOMPARE(file.write(QByteArray(block, 'x')), block);
            total += block;
            writeback.written(total);
        }
        QVERIFY(file.commit());
        QCOMPARE(ranges.size(), 3);
        qint64 next = 0;
        for (const auto &[offset, length] : ranges) {
            QCOMPARE(offset, next);
            QVERIFY(length >= 8 * 1024 * 1024 && length < 8 * 1024 * 1024 + block);
            next = offset + length;
        }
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
