#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcNorvex)

// The program's logger: one plain message a call, no levels. Messages go to the logging
// category "norvex" (standard error, or the journal under systemd) unless a sink is set.
namespace Logger {

void Send(const QString &text);

using Sink = std::function<void(const QString &)>;
// Routes every message to sink (an empty sink restores the category); returns the sink it replaces.
Sink setSink(Sink sink);

} // namespace Logger
