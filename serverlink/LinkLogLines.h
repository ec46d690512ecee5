#pragma once

#include <QString>

// Log lines of the server link that people and the end-to-end tests look for in the log.
namespace LinkLogLines {

using namespace Qt::StringLiterals;

inline const QString ClientConnected = u"ClientConnected"_s;
inline const QString ClientDisconnected = u"ClientDisconnected"_s;
// Followed by the reason the reader failed.
inline const QString TelegramReaderPrefix = u"Telegram reader: "_s;

} // namespace LinkLogLines
