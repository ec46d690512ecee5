#pragma once

#include <QIODevice>

#include <functional>

namespace projectsync {

// Copies the rest of Source into Dest at Dest's position, in blocks of 32768 bytes, until Source
// reports its end (a read that gives 0 bytes); a short read before that is no end, as streams from
// the network deliver what has arrived. Nothing is collected in memory. progress, when given, hears
// the bytes copied so far after each block. A read or write error throws TransferError; what was
// copied before it stays in Dest.
void CopyDataStream(QIODevice &Source, QIODevice &Dest, const std::function<void(qint64)> &progress = {});

} // namespace projectsync
