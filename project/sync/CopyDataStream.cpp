/*
 * Copies one device into another block by block through a single reused buffer, reporting the
 * running total after each block, and turns a read or write failure into a TransferError naming
 * the device and the bytes copied so far.
 */
#include "project/sync/CopyDataStream.h"

#include "project/sync/TransferError.h"
#include "project/sync/WriteErrorText.h"

#include <QByteArray>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace projectsync {

namespace {

constexpr qint64 kBlockBytes = 32768;

QString nameOf(const QIODevice &device)
{
    const QString name = device.objectName();
    return name.isEmpty() ? u"the stream"_s : name;
}

} // namespace

void CopyDataStream(QIODevice &Source, QIODevice &Dest, const std::function<void(qint64)> &progress)
{
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 count = Source.read(block.data(), kBlockBytes);
        if (count < 0)
            throw TransferError(u"cannot read %1 after %2 bytes: %3"_s.arg(nameOf(Source))
                                    .arg(copied)
                                    .arg(Source.errorString()));
        if (count == 0)
            return;
        // Cleared so that the errno read after a failed write belongs to that write and not to an
        // earlier call.
        errno = 0;
        if (Dest.write(block.constData(), count) != count) {
            const int error = errno;
            throw TransferError(u"cannot write %1 after %2 bytes: %3"_s.arg(nameOf(Dest))
                                    .arg(copied)
                                    .arg(WriteErrorText::describe(error, Dest.errorString())));
        }
        // Example: a file of 100000 bytes read in full blocks reports 32768, 65536, 98304 and
        // 100000, then the next read gives 0 and the copy returns.
        copied += count;
        if (progress)
            progress(copied);
    }
}

} // namespace projectsync
