/*
 * Keeps the monitor's telegrams in a bounded log and mirrors the ones passing the filter into a
 * newest-first list that Qt views read as a table. add() only appends to the log and arms the
 * single-shot batch timer; flush() then takes the log rows numbered above m_consideredUpTo,
 * inserts the matching ones at the top and trims shown rows whose numbers fell out of the log.
 * rebuild() and clear() replace the shown list with a model reset instead. Numbers only grow, so
 * comparing nr stands in for positions in both lists.
 */
#include "monitor/BusMonitorModel.h"

#include "monitor/MemberNames.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace monitor {

BusMonitorModel::BusMonitorModel(const MemberNames &names, QStringList functionTexts, int capacity,
                                 QObject *parent)
    : QAbstractTableModel(parent), m_names(names), m_functionTexts(std::move(functionTexts)),
      m_capacity(std::max(1, capacity))
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &BusMonitorModel::flush);
}

int BusMonitorModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int BusMonitorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BusMonitorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MonitorRow &row = m_shown[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return cell(row, index.column());
    case Qt::TextAlignmentRole: {
        const bool number =
            index.column() == NrColumn || index.column() == GroupColumn || index.column() == AddressColumn;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant BusMonitorModel::cell(const MonitorRow &row, int column) const
{
    switch (column) {
    case NrColumn:
        return row.nr;
    case DateColumn:
        return row.dateText();
    case TimeColumn:
        return row.timeText();
    case GroupColumn:
        return row.telegram.group();
    case AddressColumn:
        return row.telegram.address;
    case NameColumn:
        return row.shownName();
    case FunctionColumn:
        return row.functionText(m_functionTexts);
    default:
        return {};
    }
}

QVariant BusMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList captions{u"Nr"_s,    u"Datum"_s, u"Tijd"_s,   u"Groep"_s,
                                      u"Adres"_s, u"Naam"_s,  u"Functie"_s};
    // value() gives an empty string for a section beyond the seven captions.
    return captions.value(section);
}

void BusMonitorModel::add(const Telegram &telegram)
{
    add(telegram, QDateTime::currentMSecsSinceEpoch());
}

void BusMonitorModel::add(const Telegram &telegram, qint64 msecs)
{
    // A full log drops its oldest row before the new one goes in, so its size never passes
    // m_capacity; the shown copy of that row leaves only at the next flush.
    if (m_log.size() >= std::size_t(m_capacity))
        m_log.pop_front();
    m_log.push_back({m_nextNr++, msecs, telegram, m_names.name(telegram.group(), telegram.address)});
    // Only the first telegram of a burst starts the timer; the ones after it within 50 ms are
    // shown by the same flush.
    if (!m_batch.isActive())
        m_batch.start();
}

void BusMonitorModel::flush()
{
    // Stopped because flush() can also be called directly; a still pending timeout would otherwise
    // run a second, empty pass.
    m_batch.stop();
    if (m_paused) {
        // The count of received telegrams goes on.
        emit updated();
        return;
    }
    // The rows the view has not seen yet are the newest ones of the log.
    auto first = m_log.end();
    // Walks back from the end while rows are newer than the last one considered; with rows 5..9
    // kept and m_consideredUpTo at 7, first lands on row 8.
    while (first != m_log.begin() && std::prev(first)->nr > m_consideredUpTo)
        --first;
    std::vector<const MonitorRow *> fresh;
    for (auto it = first; it != m_log.end(); ++it) {
        if (matches(*it))
            fresh.push_back(&*it);
    }
    // Every row up to the newest now counts as considered, matched or not, so rows the filter
    // rejected are not tested again.
    m_consideredUpTo = m_nextNr - 1;
    if (!fresh.empty()) {
        beginInsertRows({}, 0, int(fresh.size()) - 1);
        // Pushing to the front in oldest-to-newest order leaves the newest row at index 0, which
        // fits the inserted range 0..n-1.
        for (const MonitorRow *row : fresh)
            m_shown.push_front(*row);
        endInsertRows();
    }
    // Rows that the log dropped leave the view too, from the bottom.
    const int oldestKept = m_log.empty() ? m_nextNr : m_log.front().nr;
    std::size_t keep = m_shown.size();
    // Shown rows are newest first, so the ones older than the log's oldest form a tail; with an
    // empty log every shown number is below m_nextNr and all of them go.
    while (keep > 0 && m_shown[keep - 1].nr < oldestKept)
        --keep;
    if (keep < m_shown.size()) {
        beginRemoveRows({}, int(keep), int(m_shown.size()) - 1);
        m_shown.erase(m_shown.begin() + std::ptrdiff_t(keep), m_shown.end());
        endRemoveRows();
    }
    emit updated();
}

void BusMonitorModel::setPaused(bool paused)
{
    m_paused = paused;
    // A resume shows at once every telegram kept while paused, because a paused flush left
    // m_consideredUpTo where it was.
    flush();
}

void BusMonitorModel::clear()
{
    beginResetModel();
    m_log.clear();
    m_shown.clear();
    // Rows numbered so far count as seen, so the next flush adds only telegrams that arrive after
    // the clear.
    m_consideredUpTo = m_nextNr - 1;
    endResetModel();
    emit updated();
}

void BusMonitorModel::setFilterText(const QString &text)
{
    m_filter = text.trimmed();
    rebuild();
}

bool BusMonitorModel::matches(const MonitorRow &row) const
{
    if (m_filter.isEmpty())
        return true;
    return row.shownName().contains(m_filter, Qt::CaseInsensitive) ||
           row.functionText(m_functionTexts).contains(m_filter, Qt::CaseInsensitive) ||
           row.busAddressText().startsWith(m_filter);
}

void BusMonitorModel::rebuild()
{
    beginResetModel();
    m_shown.clear();
    // While paused the view keeps to the rows it had; the others come on resume.
    const int upTo = m_paused ? m_consideredUpTo : m_nextNr - 1;
    // Walking the log backwards fills m_shown newest first without sorting.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        if (it->nr <= upTo && matches(*it))
            m_shown.push_back(*it);
    }
    m_consideredUpTo = upTo;
    endResetModel();
    emit updated();
}

QString BusMonitorModel::shownText() const
{
    QString text;
    for (const MonitorRow &row : m_shown)
        text += row.textLine(m_functionTexts) + u'\n';
    return text;
}

} // namespace monitor
