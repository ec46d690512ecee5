#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Raised when a file cannot be read: it is no regular file (a FIFO, a device, a folder, a symbolic
// link that leads nowhere or in a circle), it is larger than its reader allows, or the system
// refuses it. reason() says which, without the file's name; message() names the file too.
class FileReadError : public Error
{
public:
    FileReadError(const QString &path, const QString &reason);

    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// A file opened for reading only once it is known to be a regular file (after following symbolic
// links) no larger than its reader's limit: opening never waits for a writer of a FIFO, and a read
// never runs on without end as one of /dev/zero would.
class RegularFile
{
public:
    // What to do when nothing at all is at the path (not even a symbolic link).
    enum class IfMissing
    {
        Allow,
        Refuse
    };

    // Opens path for reading. Returns false when nothing is there and missing is Allow; throws
    // FileReadError otherwise.
    bool open(const QString &path, qint64 maxBytes, IfMissing missing);
    // The open file, positioned at its start.
    QFile &file() { return m_file; }
    qint64 size() const { return m_size; }

    // The whole file; empty with *found false when it is missing and that is allowed.
    static QByteArray readAll(const QString &path, qint64 maxBytes, IfMissing missing, bool *found = nullptr);

private:
    QFile m_file;
    qint64 m_size = 0;
};
