#pragma once

#include "monitor/MonitorRow.h"

#include <QString>

#include <vector>

namespace monitor {

// The monitor's rows saved as a data packet of the bus monitor table cdsBusMonitor (Nr, Date, Time,
// Aad, Agr, AName, AFct), which the project tools open like any project file.
namespace BusMonitorPacket {

// Writes the rows in the order given, atomically; throws Error naming the file when it cannot.
// Names are kept whole up to the stored width (50), unknown members as "Undefined Member".
void save(const std::vector<MonitorRow> &rows, const QStringList &functionTexts, const QString &path);

} // namespace BusMonitorPacket

} // namespace monitor
