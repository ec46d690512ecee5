#pragma once

#include <QMap>
#include <QString>

// What the threads of a process have run and how often they were woken, read from /proc.
namespace ThreadTimes {

struct Thread
{
    QString name;
    qint64 runNs = 0;
    qint64 wakeups = 0;
};

// By thread id.
using Sample = QMap<QString, Thread>;

// Run time of every thread in nanoseconds (schedstat), far finer than the 10 ms ticks of
// /proc/<pid>/stat, and its voluntary context switches: the wake-ups.
Sample sample(qint64 pid);

struct Figures
{
    qint64 runNs = 0;
    qint64 wakeups = 0;
};

// What each thread ran and was woken between two samples of one process; threads that ended
// meanwhile are left out, a thread that started counts from zero.
QList<std::pair<QString, Figures>> perThread(const Sample &before, const Sample &after);
// The same for the whole process.
Figures total(const Sample &before, const Sample &after);

} // namespace ThreadTimes
