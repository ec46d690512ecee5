/*
 * Checks CopyDataStream, which reads a source device until a read returns nothing and appends
 * everything to the destination after what it already holds. It passes the running total to an
 * optional callback after each block. A failed read or write throws TransferError, whose message
 * carries the cause. TrickleDevice stands in for a network stream that delivers data in small
 * pieces, while a device that is always full and a lowered file-size limit bring about real write
 * failures.
 */
#include "project/sync/CopyDataStream.h"

#include "project/sync/TransferError.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using projectsync::CopyDataStream;

namespace {

// A source that hands out at most chunk bytes a read, as a network stream hands out what has
// arrived, and can fail after failAfter bytes.
class TrickleDevice : public QIODevice
{
public:
    // A failAfter of -1 never fails. The device opens itself read-only, so it can be read straight
    // away.
    TrickleDevice(QByteArray data, qint64 chunk, qint64 failAfter = -1)
        : m_data(std::move(data)), m_chunk(chunk), m_failAfter(failAfter)
    {
        open(QIODevice::ReadOnly);
    }

    // Being sequential tells QIODevice there is no size to seek in. reads counts every readData
    // call, including the final one that returns 0.
    bool isSequential() const override { return true; }
    int reads = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        ++reads;
        // The check comes before any copying, so a read that starts at or after failAfter fails.
        // With chunks of 32768 and failAfter 65536, two reads succeed and the third fails.
        if (m_failAfter >= 0 && m_position >= m_failAfter) {
            setErrorString(u"connection reset"_s);
            return -1;
        }
        // Once all data has been handed out, count is 0, which tells the reader the source has
        // ended.
        const qint64 count = std::min({maxSize, m_chunk, qint64(m_data.size()) - m_position});
        memcpy(data, m_data.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_chunk;
    qint64 m_failAfter;
    qint64 m_position = 0;
};

// The repeat length of 253 divides no power of two, so a block written at the wrong offset no
// longer matches the pattern.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 253);
    return bytes;
}

} // namespace

class TestCopyDataStream : public QObject
{
    Q_OBJECT
private slots:
    void copiesUntilTheSourceEnds_data();
    void copiesUntilTheSourceEnds();
    void aReadErrorKeepsWhatCameBefore();
    void aWriteErrorIsRaised();
    void progressHearsEveryBlock();
    void aFullDiskOrASizeLimitIsSaidPlainly_data();
    void aFullDiskOrASizeLimitIsSaidPlainly();
};

// The expected reads are the chunks needed to cover the size plus one empty read that ends the
// copy: 100000 bytes in chunks of 1000 take 100 reads plus 1. An empty source takes a single read.
void TestCopyDataStream::copiesUntilTheSourceEnds_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<int>("reads");
    QTest::newRow("exactly two blocks: 32768, 32768, then the end") << qint64(65536) << qint64(32768) << 3;
    QTest::newRow("empty: one read") << qint64(0) << qint64(32768) << 1;
    QTest::newRow("short reads before the end") << qint64(100000) << qint64(1000) << 101;
    QTest::newRow("one byte at a time") << qint64(5000) << qint64(1) << 5001;
}

void TestCopyDataStream::copiesUntilTheSourceEnds()
{
    QFETCH(qint64, size);
    QFETCH(qint64, chunk);
    QFETCH(int, reads);
    TrickleDevice source(pattern(size), chunk);
    QBuffer dest;
    dest.open(QIODevice::WriteOnly);
    // The destination already holds four bytes, so the copy must append after them rather than
    // start from the beginning.
    dest.write("head");
    CopyDataStream(source, dest);
    QCOMPARE(dest.data(), "head" + pattern(size));
    QCOMPARE(source.reads, reads);
}

// The third read fails. The message must name both the device's error and the 65536 bytes copied
// so far, and those bytes must stay in the destination.
void TestCopyDataStream::aReadErrorKeepsWhatCameBefore()
{
    TrickleDevice source(pattern(100000), 32768, 65536);
    QBuffer dest;
    dest.open(QIODevice::WriteOnly);
    try {
        CopyDataStream(source, dest);
        QFAIL("a failing source was copied");
    } catch (const projectsync::TransferError &error) {
        QVERIFY2(error.message().contains(u"connection reset"_s), qPrintable(error.message()));
        QVERIFY(error.message().contains(u"65536"_s));
    }
    QCOMPARE(dest.data(), pattern(65536));
}

void TestCopyDataStream::aWriteErrorIsRaised()
{
    TrickleDevice source(pattern(10), 10);
    QBuffer dest;
    // A buffer opened read-only refuses writes, so the very first block fails.
    dest.open(QIODevice::ReadOnly);
    QVERIFY_THROWS_EXCEPTION(projectsync::TransferError, CopyDataStream(source, dest));
}

void TestCopyDataStream::progressHearsEveryBlock()
{
    TrickleDevice source(pattern(70000), 32768);
    QBuffer dest;
    dest.open(QIODevice::WriteOnly);
    QList<qint64> heard;
    CopyDataStream(source, dest, [&](qint64 bytes) { heard.append(bytes); });
    // The callback receives running totals, not block sizes, and the last short block is reported
    // too.
    QCOMPARE(heard, (QList<qint64>{32768, 65536, 70000}));
}

void TestCopyDataStream::aFullDiskOrASizeLimitIsSaidPlainly_data()
{
    QTest::addColumn<bool>("sizeLimit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full disk") << false << u"no space left on the device"_s;
    QTest::newRow("file-size limit") << true << u"file too large"_s;
}

// Written unbuffered, as the download writes: the system's reason is at hand when the write fails.
void TestCopyDataStream::aFullDiskOrASizeLimitIsSaidPlainly()
{
    QFETCH(bool, sizeLimit);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Writes to /dev/full fail with no space left. The size-limit row uses an ordinary file in the
    // temporary directory instead.
    QFile file(sizeLimit ? dir.filePath(u"limited"_s) : u"/dev/full"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QByteArray content(200000, 'x');
    QBuffer source(&content);
    QVERIFY(source.open(QIODevice::ReadOnly));
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ is ignored so that going over the size limit makes the write fail with an error
    // instead of ending the test process. It is set for both rows and restored afterwards.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (sizeLimit) {
        // The soft limit is half of the 200000 bytes to be copied. The hard limit is kept, so the
        // old limit can be put back.
        const rlimit limited{100000, before.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    QString message;
    try {
        CopyDataStream(source, file);
    } catch (const projectsync::TransferError &error) {
        message = error.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    // The message must end with the plain wording for each cause.
    QVERIFY2(message.endsWith(expected), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestCopyDataStream)
#include "tst_CopyDataStream.moc"
