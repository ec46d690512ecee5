#pragma once

#include "platform/core/Clock.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace errorlog {

// The data module's per-day error list log: the lines collect in ErrorList and the whole list is
// rewritten to "<ProjDir>/LogList/Loglist<FileName><YYYY-MM-DD>.txt" after every new line; log files
// older than 60 days go whenever a log file is chosen. It works on the module's own ErrorList and
// ErrorListName, with a clock so that dates and times can be chosen.
//
// Each rewrite replaces the file atomically (a failed write leaves the previous file whole), in
// UTF-8 with CR LF line ends.
class ErrorListLog
{
public:
    static constexpr int kDaysKept = 60;

    // locale gives the long time format of the time of day (the system's by default).
    ErrorListLog(QStringList &ErrorList, QString &ErrorListName, const Clock &clock = Clock::system(),
                 QLocale locale = QLocale::system());

    // Chooses the log file for FileName and today in the project folder ProjDir (with or without a
    // trailing separator), continuing a file of the same day, and removes old log files there.
    // Throws Error when an existing log file cannot be read.
    void SetErrorListFileName(const QString &ProjDir, const QString &FileName);
    // Appends "<ErrorString> @ <time>" and rewrites the file; a file that cannot be written keeps
    // the line in memory only (and says so in the program's log).
    void AddErrorList(const QString &ErrorString);
    // Deletes the files in Path that match RFiles and were last changed more than DaysOld days
    // before now; folders and files that refuse deletion are left. An empty or missing Path does
    // nothing.
    static void DeleteOldFiles(const QString &Path, const QString &RFiles, qint32 DaysOld,
                               const Clock &clock = Clock::system());

private:
    QString timeOfDay() const;

    QStringList &m_list;
    QString &m_name;
    const Clock &m_clock;
    QLocale m_locale;
};

} // namespace errorlog
