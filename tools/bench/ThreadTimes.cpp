/*
 * Reads each thread of a process from /proc/<pid>/task/<tid>: its name from comm, its run time in
 * nanoseconds from the first field of schedstat, and its voluntary context switches from status.
 * Two such samples, keyed by thread id, are subtracted thread by thread, and total adds up those
 * differences.
 */
#include "ThreadTimes.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace ThreadTimes {

namespace {

QByteArray readProc(const QString &path)
{
    QFile file(path);
    // A file that cannot be read, such as that of a thread which ended after the folder was
    // listed, gives empty bytes, which parse to 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Sample sample(qint64 pid)
{
    Sample threads;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks + u'/' + tid;
        Thread &thread = threads[tid];
        thread.name = QString::fromUtf8(readProc(task + u"/comm"_s).trimmed());
        thread.runNs = readProc(task + u"/schedstat"_s).split(' ').value(0).toLongLong();
        for (const QByteArray &line : readProc(task + u"/status"_s).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                thread.wakeups = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return threads;
}

QList<std::pair<QString, Figures>> perThread(const Sample &before, const Sample &after)
{
    QList<std::pair<QString, Figures>> threads;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A thread id missing from before yields a zeroed Thread, so a new thread counts from
        // zero.
        const Thread earlier = before.value(it.key());
        threads.append(
            {it.value().name, {it.value().runNs - earlier.runNs, it.value().wakeups - earlier.wakeups}});
    }
    return threads;
}

Figures total(const Sample &before, const Sample &after)
{
    Figures sum;
    for (const auto &[name, figures] : perThread(before, after)) {
        sum.runNs += figures.runNs;
        sum.wakeups += figures.wakeups;
    }
    return sum;
}

} // namespace ThreadTimes
