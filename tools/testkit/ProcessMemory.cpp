/*
 * Reads memory figures of a process from its /proc text files and returns -1 when the file cannot
 * be read or holds no such figure.
 */
#include "tools/testkit/ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

QList<QByteArray> linesOf(qint64 pid, const QString &file)
{
    QFile proc(u"/proc/%1/%2"_s.arg(pid).arg(file));
    // An unreadable file, for example of a finished process, gives no lines.
    return proc.open(QIODevice::ReadOnly) ? proc.readAll().split('\n') : QList<QByteArray>();
}

// The number in a line "Name:   1234 kB".
qint64 kibOf(const QByteArray &line)
{
    // For "VmRSS:   1234 kB" the text after the colon, trimmed, splits into "1234" and "kB",
    // giving 1234; no number gives 0.
    return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
}

} // namespace

namespace ProcessMemory {

qint64 residentKiB(qint64 pid)
{
    for (const QByteArray &line : linesOf(pid, u"status"_s)) {
        if (line.startsWith("VmRSS:"))
            return kibOf(line);
    }
    return -1;
}

qint64 heapKiB(qint64 pid)
{
    // In smaps each mapping's line is followed by its figures.
    bool inHeap = false;
    for (const QByteArray &line : linesOf(pid, u"smaps"_s)) {
        // The first Rss line after the [heap] header belongs to that mapping.
        if (line.endsWith("[heap]"))
            inHeap = true;
        else if (inHeap && line.startsWith("Rss:"))
            return kibOf(line);
    }
    return -1;
}

} // namespace ProcessMemory
