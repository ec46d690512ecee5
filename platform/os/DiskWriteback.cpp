#include "platform/os/DiskWriteback.h"

#include <QFileDevice>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

void DiskWriteback::start(QFileDevice &file, qint64 offset, qint64 length)
{
#ifdef Q_OS_LINUX
    // A refusal costs nothing but the head start: the caller's sync still writes and checks everything.
    ::sync_file_range(file.handle(), offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}
