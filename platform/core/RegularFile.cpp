/*
 * Opens a path for reading only after the opened descriptor proves to be a regular file within a
 * size limit, then reads the file whole. open() turns every failure into a FileReadError with a
 * reason and hands the descriptor to a QFile. readAll() builds a RegularFile, opens it, and reads
 * chunks until end of file or the limit.
 */
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The order of the tests decides the wording, and a mode that none of them match reads as a
// special file.
QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return u"a FIFO"_s;
    if (S_ISCHR(mode))
        return u"a character device"_s;
    if (S_ISBLK(mode))
        return u"a block device"_s;
    if (S_ISDIR(mode))
        return u"a folder"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    return u"a special file"_s;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileReadError::FileReadError(const QString &path, const QString &reason)
    : Error(u"%1: %2"_s.arg(path, reason)), m_path(path), m_reason(reason)
{
}

bool RegularFile::open(const QString &path, qint64 maxBytes, IfMissing missing)
{
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the check below refuses it anyway.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat link
        {
        };
        // open() follows symbolic links and lstat() does not: when lstat also fails, nothing is at
        // the path; otherwise a link there points nowhere.
        if (error == ENOENT && ::lstat(native.constData(), &link) != 0) {
            if (missing == IfMissing::Allow)
                return false;
            throw FileReadError(path, u"no such file"_s);
        }
        if (error == ENOENT)
            throw FileReadError(path, u"a symbolic link to a file that does not exist"_s);
        if (error == ELOOP)
            throw FileReadError(path, u"a symbolic link that leads in a circle"_s);
        throw FileReadError(path, systemReason(error));
    }
    struct stat status
    {
    };
    // fstat on the descriptor checks the very file that was opened, not whatever the path names a
    // moment later.
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileReadError(path, systemReason(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw FileReadError(path, kindOf(status.st_mode) + u", not a regular file"_s);
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        throw FileReadError(path, u"larger than %1 bytes"_s.arg(maxBytes));
    }
    // Reads of a regular file are never held up; blocking mode keeps QFile's reads plain.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_file.setFileName(path);
    // With AutoCloseHandle the QFile closes fd from here on; only a failed open leaves it for this
    // code to close.
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileReadError(path, m_file.errorString());
    }
    m_size = status.st_size;
    return true;
}

QByteArray RegularFile::readAll(const QString &path, qint64 maxBytes, IfMissing missing, bool *found)
{
    RegularFile regular;
    const bool opened = regular.open(path, maxBytes, missing);
    if (found)
        *found = opened;
    if (!opened)
        return {};
    // The file may have grown since it was measured: read to its end, but never past the limit.
    QByteArray bytes;
    bytes.reserve(regular.size());
    constexpr qint64 kChunk = 1 << 16;
    for (;;) {
        const QByteArray chunk = regular.file().read(kChunk);
        // This is checked before the empty test, because a failed read also returns no bytes.
        if (regular.file().error() != QFileDevice::NoError)
            throw FileReadError(path, regular.file().errorString());
        if (chunk.isEmpty())
            return bytes;
        // With maxBytes 100, a file measured at 90 bytes that has grown to 150 throws here, since
        // 0 + 150 passes the limit.
        if (bytes.size() + chunk.size() > maxBytes)
            throw FileReadError(path, u"larger than %1 bytes"_s.arg(maxBytes));
        bytes.append(chunk);
    }
}
