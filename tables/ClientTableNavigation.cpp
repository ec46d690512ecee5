// ClientTable: moving through the view in index order, searching, filtering and following a master.
#include "tables/ClientTable.h"

#include "tables/ClientTablePrivate.h"
#include "tables/ColumnStore.h"
#include "tables/FieldNames.h"
#include "tables/FieldValues.h"
#include "tables/FilterExpression.h"
#include "tables/TableError.h"
#include "tables/TableIndex.h"

using namespace Qt::StringLiterals;

// --- Navigation --------------------------------------------------------------------------------------------

const TableIndex &ClientTable::activeIndex() const
{
    // Slot 0 is used for an empty index name. Named indexes start at slot 1 (resolveIndex).
    return *m_indexes[std::size_t(m_activeIndex)];
}

// Every cursor move goes through here to refresh the calculated values and notify observers. It
// leaves m_eof and m_bof to the caller.
void ClientTable::moveTo(std::optional<quint32> id)
{
    m_current = id;
    calculate();
    emit currentChanged();
}

bool ClientTable::visible(quint32 id) const
{
    // The master key is tested row by row only when the link columns are not the leading parts of
    // the active index. Otherwise viewRange has already narrowed the range. An inactive master
    // hides nothing.
    if (!m_masterUsesIndex && !m_detailColumns.empty()) {
        if (const ClientTable *master = activeMaster()) {
            for (std::size_t i = 0; i < m_detailColumns.size(); ++i) {
                if (m_data->compareCellTo(id, m_detailColumns[i], masterKey(*master, i), false) != 0)
                    return false;
            }
        }
    }
    // The filter applies only when filtering is on and a compiled expression exists.
    return !m_filtered || !m_compiledFilter || m_compiledFilter->matches(*m_data, id);
}

// Returns a half-open range of ranks in the active index. With an index-backed master link, it is
// the run whose leading key parts equal the master's key, found with lowerBound and upperBound.
// Otherwise it is the whole index.
std::pair<std::size_t, std::size_t> ClientTable::viewRange() const
{
    const TableIndex &index = activeIndex();
    if (!m_masterUsesIndex)
        return {0, index.size()};
    const ClientTable *master = activeMaster();
    if (!master)
        return {0, index.size()};
    std::vector<QVariant> probe;
    for (std::size_t i = 0; i < m_detailColumns.size(); ++i)
        probe.push_back(masterKey(*master, i));
    return {index.lowerBound(probe.data(), probe.size()), index.upperBound(probe.data(), probe.size())};
}

// Needs a current row. m_rankHint saves a search, but it is trusted only after checking that it
// still holds the current id, since inserts, deletes or an index change can shift ranks.
std::size_t ClientTable::currentRank() const
{
    const TableIndex &index = activeIndex();
    if (m_rankHint < index.size() && index.at(m_rankHint) == *m_current)
        return m_rankHint;
    return index.rankOf(*m_current);
}

// Scans ranks [rank, end) upward and returns the first visible id. The cost is linear in the rows
// skipped.
std::optional<quint32> ClientTable::firstVisibleFrom(std::size_t rank, std::size_t end) const
{
    const TableIndex &index = activeIndex();
    for (; rank < end; ++rank) {
        const quint32 id = index.at(rank);
        if (visible(id))
            return id;
    }
    return std::nullopt;
}

// Scans ranks downward from rank - 1 to begin inclusive.
std::optional<quint32> ClientTable::lastVisibleBefore(std::size_t rank, std::size_t begin) const
{
    const TableIndex &index = activeIndex();
    while (rank > begin) {
        const quint32 id = index.at(--rank);
        if (visible(id))
            return id;
    }
    return std::nullopt;
}

// moveToEnd lands on the end reached by moving in the given direction, so First moves backward and
// Last moves forward.
void ClientTable::First()
{
    moveToEnd(Direction::Backward);
}

void ClientTable::Last()
{
    moveToEnd(Direction::Forward);
}

void ClientTable::Next()
{
    step(Direction::Forward);
}

void ClientTable::Prior()
{
    step(Direction::Backward);
}

void ClientTable::moveToEnd(Direction direction)
{
    requireActive();
    postPendingEdit();
    const auto [begin, end] = viewRange();
    const bool forward = direction == Direction::Forward;
    // Forward takes the last visible row and sets EOF. Backward takes the first visible row and
    // sets BOF.
    const std::optional<quint32> id = forward ? lastVisibleBefore(end, begin) : firstVisibleFrom(begin, end);
    bool &atEnd = forward ? m_eof : m_bof;
    bool &atOtherEnd = forward ? m_bof : m_eof;
    atEnd = true;
    // An empty view is at both ends.
    atOtherEnd = !id.has_value();
    if (id)
        m_rankHint = forward ? end - 1 : begin;
    moveTo(id);
}

void ClientTable::step(Direction direction)
{
    requireActive();
    postPendingEdit();
    const bool forward = direction == Direction::Forward;
    bool &atEnd = forward ? m_eof : m_bof;
    // With no current record, only the end flag is set.
    if (!m_current) {
        atEnd = true;
        return;
    }
    const auto [begin, end] = viewRange();
    // Forward scanning starts after the current rank, but not below begin. Backward scanning
    // starts at the current rank, clamped to end, because lastVisibleBefore reads below it. For
    // example, at rank 5 in view [3, 9), forward reads rank 6 first and backward reads rank 4
    // first.
    const std::size_t from = forward ? std::max(begin, currentRank() + 1) : std::min(end, currentRank());
    const std::optional<quint32> id = forward ? firstVisibleFrom(from, end) : lastVisibleBefore(from, begin);
    // At the end of the view, the cursor stays where it is and only the flag is set.
    if (!id) {
        atEnd = true;
        return;
    }
    // Usually the neighbour itself; when records were skipped the guess fails its check.
    m_rankHint = forward ? from : from - 1;
    m_bof = false;
    m_eof = false;
    moveTo(id);
}

bool ClientTable::IsEmpty() const
{
    requireActive();
    const auto [begin, end] = viewRange();
    return !firstVisibleFrom(begin, end).has_value();
}

int ClientTable::RecordCount() const
{
    requireActive();
    const auto [begin, end] = viewRange();
    // When no row needs a per-row test, the count is the width of the range. Otherwise every rank
    // in the range is tested.
    const bool filtering =
        (m_filtered && m_compiledFilter) || (!m_masterUsesIndex && !m_detailColumns.empty());
    if (!filtering)
        return int(end - begin);
    int count = 0;
    for (std::size_t rank = begin; rank < end; ++rank)
        count += visible(activeIndex().at(rank)) ? 1 : 0;
    return count;
}

// --- Order and search --------------------------------------------------------------------------------------

int ClientTable::resolveIndex(const QString &name) const
{
    // An empty name selects slot 0. Names match through FieldNames::same, and the first match
    // wins.
    if (name.isEmpty())
        return 0;
    for (qsizetype i = 0; i < m_indexDefs.size(); ++i) {
        if (FieldNames::same(m_indexDefs[i].name, name))
            return int(i) + 1;
    }
    throw TableError(TableError::Kind::IndexNotFound, u"Index '%1' not found in %2"_s.arg(name, Name()));
}

void ClientTable::setIndexName(const QString &name)
{
    if (!Active()) {
        m_indexName = name;
        return;
    }
    // The name is resolved before anything is posted, so an unknown name throws with nothing
    // changed.
    const int index = resolveIndex(name);
    postPendingEdit();
    m_indexName = name;
    if (index == m_activeIndex)
        return;
    m_activeIndex = index;
    // Whether the master link can use the index depends on the active index's parts, so the link
    // is recomputed.
    refreshMasterLink();
    // The current row is kept if it is still visible and inside the new view range. Otherwise the
    // cursor goes to the first record.
    if (m_current && visible(*m_current)) {
        const auto [begin, end] = viewRange();
        const std::size_t rank = activeIndex().rankOf(*m_current);
        if (rank >= begin && rank < end)
            return;
    }
    First();
}

// Keys are converted to the types of the leading index columns. Keys beyond the index's parts are
// dropped, and fewer keys form a probe on a leading part of the key.
std::vector<QVariant> ClientTable::searchProbe(const QVariantList &keys) const
{
    const TableIndex &index = activeIndex();
    if (index.parts().empty())
        throw TableError(TableError::Kind::IndexNotFound, u"%1 has no active index to search"_s.arg(Name()));
    std::vector<QVariant> probe;
    for (qsizetype i = 0; i < keys.size() && std::size_t(i) < index.parts().size(); ++i) {
        const FieldDef &column = m_data->columns()[index.parts()[std::size_t(i)].column];
        probe.push_back(FieldValues::convert(keys[i], column.type, column.name));
    }
    return probe;
}

// Walks from first, clamped to the view, while inRun holds, and stops at the first id outside the
// run, since a run is contiguous in index order. On false, the cursor and flags are unchanged.
bool ClientTable::moveToFirstVisibleInRun(std::size_t first, const std::function<bool(quint32)> &inRun)
{
    const TableIndex &index = activeIndex();
    const auto [begin, end] = viewRange();
    for (std::size_t rank = std::max(begin, first); rank < end; ++rank) {
        const quint32 id = index.at(rank);
        if (!inRun(id))
            break;
        if (visible(id)) {
            m_eof = m_bof = false;
            moveTo(id);
            return true;
        }
    }
    return false;
}

bool ClientTable::FindKey(const QVariantList &keys)
{
    requireActive();
    postPendingEdit();
    const std::vector<QVariant> probe = searchProbe(keys);
    const TableIndex &index = activeIndex();
    // lowerBound gives the first entry not below the probe. The run is the entries equal to it on
    // the given key parts.
    return moveToFirstVisibleInRun(index.lowerBound(probe.data(), probe.size()), [&](quint32 id) {
        return index.compareToProbe(id, probe.data(), probe.size()) == 0;
    });
}

void ClientTable::FindNearest(const QVariantList &keys)
{
    requireActive();
    postPendingEdit();
    const std::vector<QVariant> probe = searchProbe(keys);
    const TableIndex &index = activeIndex();
    const auto [begin, end] = viewRange();
    // The first visible row at or after the key is chosen. If there is none, the cursor goes to
    // Last.
    const std::optional<quint32> id =
        firstVisibleFrom(std::max(begin, index.lowerBound(probe.data(), probe.size())), end);
    if (!id) {
        Last();
        return;
    }
    m_eof = m_bof = false;
    moveTo(id);
}

bool ClientTable::FindPrefix(const QString &prefix)
{
    requireActive();
    postPendingEdit();
    const TableIndex &index = activeIndex();
    if (index.parts().empty() || !FieldTypes::isText(index.parts().front().type))
        throw TableError(TableError::Kind::IndexNotFound,
                         u"%1 needs an active index on a text field for a prefix search"_s.arg(Name()));
    // The texts are read where the packet keeps them; the lambdas capture the search whole, small
    // enough for std::function to hold without allocating.
    struct Search
    {
        const ColumnStore &data;
        int column;
        bool descending;
        const QString &prefix;
        Qt::CaseSensitivity cs;
        // The order of the key's first prefix-length characters against the prefix; 0: it starts with
        // the prefix. A key shorter than the prefix and the first differing character order it alike.
        std::optional<int> headOrder(quint32 row) const
        {
            if (data.isNull(row, column))
                return std::nullopt;
            return data.text(row, column).left(prefix.size()).compare(prefix, cs);
        }
    };
    // Only the first key part takes part in a prefix search.
    const TableIndex::KeyPart part = index.parts().front();
    const Search search{*m_data, part.column, part.descending, prefix,
                        part.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive};
    const auto startsWith = [&search](quint32 row) { return search.headOrder(row) == 0; };
    // Keys that begin with the prefix form one run in either direction of the order.
    const std::size_t first = index.partitionPoint([&search](quint32 row) {
        const std::optional<int> c = search.headOrder(row);
        if (!c)
            return !search.descending;
        return search.descending ? *c > 0 : *c < 0;
    });
    return moveToFirstVisibleInRun(first, startsWith);
}

// --- Filter ------------------------------------------------------------------------------------------------

void ClientTable::compileFilter()
{
    // Does nothing while the table is inactive. A blank expression drops the compiled filter, so
    // visible ignores it.
    if (!Active())
        return;
    if (m_filter.trimmed().isEmpty()) {
        m_compiledFilter.reset();
        return;
    }
    m_compiledFilter = std::make_unique<FilterExpression>(m_filter, m_data->columns(),
                                                          (m_filterOptions & FilterCaseInsensitive) != 0);
}

void ClientTable::setFilter(const QString &expression)
{
    // If compiling throws, the old text is restored. The old compiled filter stays in place,
    // because it is replaced only after construction succeeds.
    const QString previous = m_filter;
    m_filter = expression;
    try {
        compileFilter();
    } catch (...) {
        m_filter = previous;
        throw;
    }
    if (Active() && m_filtered)
        First();
}

void ClientTable::setFiltered(bool on)
{
    // The cursor goes to First on both switching on and switching off.
    m_filtered = on;
    if (Active())
        First();
}

void ClientTable::setFilterOptions(int options)
{
    m_filterOptions = options;
    compileFilter();
    if (Active() && m_filtered)
        First();
}

// --- Master/detail -----------------------------------------------------------------------------------------

DataLink *ClientTable::MasterSource() const
{
    return m_masterSource;
}

void ClientTable::setMasterSource(DataLink *link)
{
    // The old connection is dropped first, so only the new master's moves reach masterChanged.
    disconnect(m_masterConnection);
    m_masterSource = link;
    if (link)
        m_masterConnection = connect(link, &DataLink::currentChanged, this, &ClientTable::masterChanged);
    refreshMasterLink();
    if (Active())
        First();
}

void ClientTable::setMasterFields(const QString &fields)
{
    m_masterFields = ClientTablePrivate::splitFields(fields);
    refreshMasterLink();
    if (Active())
        First();
}

void ClientTable::setDetailFields(const QString &fields)
{
    m_detailFields = ClientTablePrivate::splitFields(fields);
    refreshMasterLink();
    if (Active())
        First();
}

ClientTable *ClientTable::activeMaster() const
{
    // Null when there is no link, when the link has no dataset, or when that dataset is inactive.
    ClientTable *master = m_masterSource ? m_masterSource->DataSet() : nullptr;
    return master && master->Active() ? master : nullptr;
}

// Converts the master's i-th link field value to the type of the i-th detail column. i must be
// within both lists.
QVariant ClientTable::masterKey(const ClientTable &master, std::size_t i) const
{
    const FieldDef &column = m_data->columns()[m_detailColumns[i]];
    return FieldValues::convert(master.FieldByName(m_masterFields[int(i)])->Value(), column.type,
                                column.name);
}

void ClientTable::refreshMasterLink()
{
    m_detailColumns.clear();
    m_masterUsesIndex = false;
    // Each master field gets a detail column. It is taken from the explicit detail fields by
    // position, or else from the active index's parts by position, or else from the column named
    // like the master field.
    if (!m_data || !m_masterSource || m_masterFields.isEmpty())
        return;
    const TableIndex &index = activeIndex();
    for (qsizetype i = 0; i < m_masterFields.size(); ++i) {
        int column = -1;
        if (!m_detailFields.isEmpty())
            column = i < m_detailFields.size() ? m_data->columnIndex(m_detailFields[i]) : -1;
        else if (std::size_t(i) < index.parts().size())
            column = index.parts()[std::size_t(i)].column;
        else
            column = m_data->columnIndex(m_masterFields[i]);
        if (column < 0)
            throw TableError(TableError::Kind::FieldNotFound,
                             u"%1: no detail field for master field '%2'"_s.arg(Name(), m_masterFields[i]));
        m_detailColumns.push_back(column);
    }
    // The link uses the index only when the detail columns are the active index's leading parts in
    // the same order. For example, with index (Customer, Date), detail [Customer] qualifies and
    // detail [Date] doesn't.
    m_masterUsesIndex = m_detailColumns.size() <= index.parts().size();
    for (std::size_t i = 0; i < m_detailColumns.size() && m_masterUsesIndex; ++i)
        m_masterUsesIndex = index.parts()[i].column == m_detailColumns[i];
}

void ClientTable::masterChanged()
{
    // Each master move puts the detail table at its first record, which also posts any pending
    // edit there.
    if (Active())
        First();
}
