#pragma once

#include <QString>

namespace projectsync {

// Follows a download or an upload file by file, for a progress display and a summary.
class TransferObserver
{
public:
    enum class Outcome
    {
        Fetched, // received and in place
        Sent,
        UpToDate, // the recorded version is not older than the server's: not fetched
        Absent,   // the server has no such file (a null stream)
    };

    virtual ~TransferObserver() = default;
    // A transfer begins; name is the file's path inside the project folder.
    virtual void fileStarted(const QString &name) = 0;
    // Bytes of the current file so far.
    virtual void bytesDone(qint64 bytes) = 0;
    virtual void fileFinished(const QString &name, Outcome outcome, qint64 bytes) = 0;
};

} // namespace projectsync
