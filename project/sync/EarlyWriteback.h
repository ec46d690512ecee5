#pragma once

#include <QtGlobal>

class QFileDevice;

namespace projectsync {

// Starts the disk writes of a file being received while it is still arriving. The file is synced to
// disk when it is committed; without this, that sync would write the whole file at the end, after
// the last byte arrived, instead of alongside the transfer.
class EarlyWriteback
{
public:
    explicit EarlyWriteback(QFileDevice &file) : m_file(file) {}

    // The file now holds total bytes; every few megabytes the new ones are handed to the disk.
    void written(qint64 total);

private:
    QFileDevice &m_file;
    qint64 m_started = 0;
};

} // namespace projectsync
