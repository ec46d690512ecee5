#pragma once

#include "serverlink/Telegram.h"

#include <QString>
#include <QStringList>

namespace monitor {

// The name shown for a telegram whose group and address belong to no member, as the rules show it.
inline const QString kUndefinedMember = QStringLiteral("Undefined Member");

// One telegram as the monitor lists it: its number, when it arrived and whose it was.
struct MonitorRow
{
    int nr = 0;
    qint64 msecs = 0; // arrival, milliseconds since the epoch
    Telegram telegram;
    QString name; // the member's name at arrival; null when no member has the group and address

    QString dateText() const;       // "2026-12-13", local time
    QString timeText() const;       // "10:27:01.123", local time
    QString busAddressText() const; // "3/120": group, then address
    QString shownName() const;      // the name, or "Undefined Member"
    QString functionText(const QStringList &functionTexts) const;

    // One line of text, as "nxproject monitor" prints it and the window copies it.
    QString textLine(const QStringList &functionTexts) const;
    // One JSON object with every field, in a fixed key order; the name is null for an unknown member.
    QString jsonLine(const QStringList &functionTexts) const;
};

} // namespace monitor
