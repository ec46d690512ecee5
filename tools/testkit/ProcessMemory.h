#pragma once

#include <QtGlobal>

// What a running process holds in memory, read from /proc; -1 when it cannot be read.
namespace ProcessMemory {

// Its resident memory (VmRSS) in KiB.
qint64 residentKiB(qint64 pid);
// The resident part of its heap (the [heap] mapping) in KiB.
qint64 heapKiB(qint64 pid);

} // namespace ProcessMemory
