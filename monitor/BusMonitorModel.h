#pragma once

#include "monitor/MonitorRow.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>

#include <deque>

namespace monitor {

class MemberNames;

// The bus monitor's list: every telegram passed to add() gets the next number, the time it came
// and the name of its member, and is kept among the last capacity ones (older ones are dropped,
// so that memory stays flat however long the monitor runs). The rows that pass the filter are
// shown newest on top. The view learns of new rows in batches, at most every 50 ms (or at flush()),
// so that a burst of telegrams costs one update of the view, not one per telegram. While paused
// the shown rows stay as they are; the telegrams are still numbered and kept, and show on resume.
class BusMonitorModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        NrColumn,
        DateColumn,
        TimeColumn,
        GroupColumn,
        AddressColumn,
        NameColumn,
        FunctionColumn,
        ColumnCount
    };
    static constexpr int kCapacity = 10000;
    static constexpr int kBatchMs = 50;

    BusMonitorModel(const MemberNames &names, QStringList functionTexts, int capacity = kCapacity,
                    QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A telegram as it arrives, now or at the given time (milliseconds since the epoch).
    void add(const Telegram &telegram);
    void add(const Telegram &telegram, qint64 msecs);
    // Shows the rows that came since the last batch (unless paused) and tells how many came.
    void flush();

    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    // Empties the list; the numbering goes on.
    void clear();
    // Shows only rows whose member name or function text holds the text (any case), or whose
    // "group/address" starts with it ("3/" for group 3, "3/120" for one address); empty shows all.
    void setFilterText(const QString &text);
    QString filterText() const { return m_filter; }
    bool matches(const MonitorRow &row) const;

    // How many telegrams were numbered so far.
    int received() const { return m_nextNr - 1; }
    // The rows kept, oldest first.
    const std::deque<MonitorRow> &kept() const { return m_log; }
    // The rows shown, newest first.
    const std::deque<MonitorRow> &shown() const { return m_shown; }
    const QStringList &functionTexts() const { return m_functionTexts; }
    // The shown rows as text, one line each, newest first.
    QString shownText() const;

signals:
    // The shown rows or the count of received telegrams changed.
    void updated();

private:
    void rebuild();
    QVariant cell(const MonitorRow &row, int column) const;

    const MemberNames &m_names;
    QStringList m_functionTexts;
    int m_capacity;
    int m_nextNr = 1;
    int m_consideredUpTo = 0; // the number of the last row the view was told about
    bool m_paused = false;
    QString m_filter;
    std::deque<MonitorRow> m_log;   // oldest first
    std::deque<MonitorRow> m_shown; // newest first
    QTimer m_batch;
};

} // namespace monitor
