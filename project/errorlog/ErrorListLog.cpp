/*
 * Keeps a per-day error list log for a project. SetErrorListFileName builds the file name from the
 * project folder, the caller's name and today's date, loads a same-day file into the list and
 * prunes old log files. AddErrorList then appends a timed line and rewrites the whole file. The
 * list and the name are references into the owner, so the owner sees every change at once. While
 * the name is empty, lines only collect in memory; SetErrorListFileName has to run before lines
 * reach a file.
 */
#include "project/errorlog/ErrorListLog.h"

#include "platform/core/Error.h"
#include "platform/core/Logger.h"
#include "platform/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace errorlog {

namespace {

// The subfolder of the project folder that holds every log file; DeleteOldFiles prunes only inside
// it.
const QString kLogFolder = u"LogList"_s;

// Adds a '/' only when missing, so "proj" and "proj/" give the same log folder.
QString withSeparator(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace

// Only references are kept, so the owner's ErrorList, ErrorListName and the clock must outlive
// this object.
ErrorListLog::ErrorListLog(QStringList &ErrorList, QString &ErrorListName, const Clock &clock, QLocale locale)
    : m_list(ErrorList), m_name(ErrorListName), m_clock(clock), m_locale(std::move(locale))
{
}

void ErrorListLog::SetErrorListFileName(const QString &ProjDir, const QString &FileName)
{
    // Cleared first so that lines of a previously chosen file never mix with the newly chosen one,
    // even when no file follows.
    m_list.clear();
    // Without a project folder there is no place for a log: the lines stay in memory.
    if (ProjDir.isEmpty()) {
        m_name.clear();
        return;
    }
    const QString logDir = withSeparator(ProjDir) + kLogFolder + u'/';
    // The result is not checked: an existing folder is the usual case, and a folder that cannot be
    // made shows up later as a failed save in AddErrorList.
    QDir().mkdir(logDir);
    // For ProjDir "proj" and FileName "Main" this gives
    // "proj/LogList/LoglistMain<yyyy-MM-dd>.txt"; a new day gives a new file.
    m_name = logDir + u"Loglist"_s + FileName + m_clock.now().date().toString(u"yyyy-MM-dd"_s) + u".txt"_s;
    if (QFileInfo::exists(m_name)) {
        QFile file(m_name);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(u"cannot read the error list log %1: %2"_s.arg(m_name, file.errorString()));
        const QString text = TextCodec::decode(file.readAll()).text;
        // CR LF, a lone CR and a lone LF each count as one line end; CR LF is tried first so it
        // never splits into two lines.
        m_list = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
        // A file that ends in a line end leaves one empty last piece; dropping it keeps each
        // reload from adding a blank line at the next rewrite.
        if (!m_list.isEmpty() && m_list.last().isEmpty())
            m_list.removeLast();
    }
    // The pattern covers every .txt in LogList, so logs of other FileNames are pruned as well.
    DeleteOldFiles(logDir, u"*.txt"_s, kDaysKept, m_clock);
}

QString ErrorListLog::timeOfDay() const
{
    // Windows' long time format has no time zone; Qt's long format ends with one.
    QString format = m_locale.timeFormat(QLocale::LongFormat);
    // Removes every 't' (the time zone token), then a double space this may leave; trimmed() drops
    // a leading or trailing space, e.g. "h:mm:ss t" becomes "h:mm:ss".
    format.remove(u't').replace(u"  "_s, u" "_s);
    return m_clock.now().time().toString(format.trimmed());
}

void ErrorListLog::AddErrorList(const QString &ErrorString)
{
    // Appended before writing, so a failed write still keeps the line, and the message below can
    // quote it as the last entry.
    m_list.append(ErrorString + u" @ "_s + timeOfDay());
    QSaveFile file(m_name);
    // The whole list is written each time, so a write grows with the number of lines of the day.
    const QByteArray bytes = (m_list.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
    // An empty name stops the test before open; the message then says no file was chosen.
    if (m_name.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit())
        Logger::Send(u"error list log %1 not saved (%2); the line stays in memory: %3"_s.arg(
            m_name.isEmpty() ? u"(none chosen)"_s : m_name, file.errorString(), m_list.last()));
}

void ErrorListLog::DeleteOldFiles(const QString &Path, const QString &RFiles, qint32 DaysOld,
                                  const Clock &clock)
{
    if (Path.isEmpty())
        return;
    // Sixty days are 5,184,000,000 ms, beyond a 32-bit int, so the product is made in qint64.
    const QDateTime limit = clock.now().addMSecs(-qint64(DaysOld) * 24 * 60 * 60 * 1000);
    const QDir dir(Path);
    // Hidden and system files are pruned too; folders are not listed, so they are never removed.
    const QStringList names = dir.entryList({RFiles}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // A file that refuses deletion stays; the next choice of a log file tries again.
        if (QFileInfo(dir.filePath(name)).lastModified() < limit)
            QFile::remove(dir.filePath(name));
    }
}

} // namespace errorlog
