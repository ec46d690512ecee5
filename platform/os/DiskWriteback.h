#pragma once

#include <QtGlobal>

class QFileDevice;

// Asks the system to start writing a range of a file to disk now, without waiting for it. Only a
// hint: where the system has no such call, nothing happens, and a later sync writes it all.
class DiskWriteback
{
public:
    static void start(QFileDevice &file, qint64 offset, qint64 length);
};
