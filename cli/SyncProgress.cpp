/*
 * Counts each file outcome a transfer reports and, when live, redraws one status line on the error
 * stream. endLine clears that line before other output, and summary totals the counts.
 */
#include "cli/SyncProgress.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString size(qint64 bytes)
{
    // C locale and IEC units give the same text everywhere, e.g. 12288 bytes prints as "12.0 KiB"
    // with one decimal.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}

} // namespace

SyncProgress::SyncProgress(QTextStream &err, bool live) : m_err(err), m_live(live) {}

void SyncProgress::fileStarted(const QString &name)
{
    m_current = name;
    draw(0);
}

void SyncProgress::bytesDone(qint64 bytes)
{
    draw(bytes);
}

void SyncProgress::fileFinished(const QString &name, Outcome outcome, qint64 bytes)
{
    switch (outcome) {
    case Outcome::Fetched:
        ++m_fetched;
        break;
    case Outcome::Sent:
        ++m_sent;
        m_sentFiles.append(name);
        break;
    case Outcome::UpToDate:
        ++m_upToDate;
        break;
    case Outcome::Absent:
        ++m_absent;
        break;
    }
    // Bytes of every outcome add to the total, whichever counter was raised.
    m_bytes += bytes;
    m_current.clear();
    draw(0);
}

void SyncProgress::draw(qint64 currentBytes)
{
    if (!m_live)
        return;
    // \r returns to the line start and ESC[K erases to its end, so a shorter line leaves no
    // leftovers. The count is fetched plus sent only, and the bytes include the file in flight.
    m_err << u"\r\x1b[K%1 file(s), %2"_s.arg(m_fetched + m_sent).arg(size(m_bytes + currentBytes));
    if (!m_current.isEmpty())
        m_err << u": "_s << m_current;
    m_err.flush();
    m_drawn = true;
}

void SyncProgress::endLine()
{
    // Only a line that was drawn is erased, so a stream that is not a terminal never gets escape
    // codes.
    if (m_drawn)
        m_err << u"\r\x1b[K"_s;
    m_err.flush();
    m_drawn = false;
}

QString SyncProgress::summary() const
{
    // The skipped count is up to date plus absent.
    return u"%1 fetched, %2 sent (%3), %4 skipped (%5 up to date, %6 absent on the server)"_s.arg(m_fetched)
        .arg(m_sent)
        .arg(size(m_bytes))
        .arg(m_upToDate + m_absent)
        .arg(m_upToDate)
        .arg(m_absent);
}
