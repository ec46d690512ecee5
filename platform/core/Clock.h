#pragma once

#include <QDateTime>

// The wall clock, behind an interface so that whatever depends on the date and time (log file
// names, the age of old files) can be tested on a date the test chooses.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The system's clock, in local time.
    static const Clock &system();
};
