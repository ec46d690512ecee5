#pragma once

#include <QtGlobal>

#include <functional>

class QFileDevice;

namespace projectsync {

// Starts the disk writes of a file being received while it is still arriving. The file is synced to
// disk when it is committed; without this, that sync would write the whole file at the end, after
// the last byte arrived, instead of alongside the transfer.
class EarlyWriteback
{
public:
    // How a range of the file is handed to the disk: DiskWriteback::start, or a test's recorder.
    using Start = std::function<void(QFileDevice &file, qint64 offset, qint64 length)>;

    explicit EarlyWriteback(QFileDevice &file);
    EarlyWriteback(QFileDevice &file, Start start) : m_file(file), m_start(std::move(start)) {}

    // The file now holds total bytes; every few megabytes the new ones are handed to the disk.
    void written(qint64 total);

private:
    QFileDevice &m_file;
    Start m_start;
    qint64 m_started = 0;
};

} // namespace projectsync
