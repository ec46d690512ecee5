/*
 * Keeps a table's row ids sorted by an index's key parts, in chunks of at most 1023 ids so that an
 * insert shifts only one short vector. build sorts all live rows at once and reports a duplicate
 * key. insert and erase then keep the order row by row. Lookups binary-search the chunk tails
 * first and then search inside one chunk. Rank lookups cache the last chunk visited, and every
 * change resets that cache.
 */
#include "tables/TableIndex.h"

#include <algorithm>
#include <tuple>

namespace {

// Large enough for cache-friendly scans, small enough that an insert moves a few hundred bytes.
constexpr std::size_t kChunkSize = 512;

} // namespace

TableIndex::TableIndex(IndexDef def, std::vector<KeyPart> parts, const ColumnStore *data)
    : m_def(std::move(def)), m_parts(std::move(parts)), m_data(data)
{
}

// Parts compare in order, with a descending part's sign flipped. Equal keys fall back to the row
// id, so no two rows compare equal and erase can find its exact row.
int TableIndex::compareRows(quint32 a, quint32 b) const
{
    for (const KeyPart &part : m_parts) {
        const int c = m_data->compareCells(a, b, part.column, part.caseInsensitive);
        if (c != 0)
            return part.descending ? -c : c;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Only the first partCount parts are compared, so a shorter probe matches every row sharing that
// key prefix. There is no id tie-break here, so equal keys give 0.
int TableIndex::compareToProbe(quint32 row, const QVariant *probe, std::size_t partCount) const
{
    for (std::size_t i = 0; i < partCount && i < m_parts.size(); ++i) {
        const KeyPart &part = m_parts[i];
        const int c = m_data->compareCellTo(row, part.column, probe[i], part.caseInsensitive);
        if (c != 0)
            return part.descending ? -c : c;
    }
    return 0;
}

void TableIndex::sortRows(std::vector<quint32> &ids) const
{
    // Sorting compares keys millions of times: each is worked out once a row where it can be.
    std::vector<std::vector<qint64>> keys;
    for (const KeyPart &part : m_parts)
        keys.push_back(m_data->sortKeys(part.column, part.caseInsensitive));
    // sortKeys returns an empty vector for a part it cannot key; such parts are compared cell by
    // cell further down.
    const bool allKeyed = std::none_of(keys.begin(), keys.end(), [](const auto &key) { return key.empty(); });
    if (allKeyed && m_parts.size() <= 2) {
        // The common case (one or two integer or text parts) sorts the keys themselves, side by side,
        // rather than looking them up for every comparison. ~key reverses the order of a descending part.
        struct Entry
        {
            qint64 first;
            qint64 second;
            quint32 id;
        };
        const auto keyOf = [&](std::size_t part, quint32 id) {
            const qint64 key = keys[part][id];
            // ~key equals -key-1 and reverses the order without overflow: keys 3 and 5 become -4
            // and -6, so 5 sorts first.
            return m_parts[part].descending ? ~key : key;
        };
        std::vector<Entry> entries;
        entries.reserve(ids.size());
        for (const quint32 id : ids)
            entries.push_back({keyOf(0, id), m_parts.size() > 1 ? keyOf(1, id) : 0, id});
        // The per-part key vectors are freed before sorting, since entries now hold the keys.
        keys = {};
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return std::tie(a.first, a.second, a.id) < std::tie(b.first, b.second, b.id);
        });
        for (std::size_t i = 0; i < entries.size(); ++i)
            ids[i] = entries[i].id;
        return;
    }
    const auto compare = [&](quint32 a, quint32 b) {
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            const KeyPart &part = m_parts[i];
            const std::vector<qint64> &key = keys[i];
            const int c = key.empty() ? m_data->compareCells(a, b, part.column, part.caseInsensitive)
                                      : (key[a] < key[b] ? -1 : (key[b] < key[a] ? 1 : 0));
            if (c != 0)
                return part.descending ? -c : c;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    std::sort(ids.begin(), ids.end(), [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
}

std::optional<std::pair<quint32, quint32>> TableIndex::build()
{
    forgetLastChunk();
    std::vector<quint32> ids;
    ids.reserve(m_data->rowCount());
    // Slots of deleted rows are skipped, so only live rows enter the index.
    for (quint32 row = 0; row < m_data->rowSlots(); ++row) {
        if (!m_data->isDeleted(row))
            ids.push_back(row);
    }
    if (!m_parts.empty())
        sortRows(ids);
    std::optional<std::pair<quint32, quint32>> duplicate;
    if (unique()) {
        // Sorting puts equal keys side by side, so only neighbours need checking. The first equal
        // pair found is returned, yet the index is still built with both rows.
        for (std::size_t i = 1; i < ids.size() && !duplicate; ++i) {
            if (compareToProbe(ids[i], probeOf(ids[i - 1]).data(), m_parts.size()) == 0)
                duplicate = std::pair(ids[i - 1], ids[i]);
        }
    }
    m_chunks.clear();
    // New chunks hold kChunkSize ids each, and the last chunk holds the remainder.
    for (std::size_t i = 0; i < ids.size(); i += kChunkSize)
        m_chunks.emplace_back(ids.begin() + i, ids.begin() + std::min(ids.size(), i + kChunkSize));
    m_size = ids.size();
    return duplicate;
}

std::vector<QVariant> TableIndex::probeOf(quint32 row) const
{
    std::vector<QVariant> probe;
    probe.reserve(m_parts.size());
    for (const KeyPart &part : m_parts)
        probe.push_back(m_data->cell(row, part.column));
    return probe;
}

// lessThan must be true for a leading run of the order and false after it. The result is the rank
// of the first row where it fails, or the size when it never fails. Summing the earlier chunk
// sizes takes time linear in the chunk count.
template <typename Pred> std::size_t TableIndex::firstNot(const Pred &lessThan) const
{
    // The first chunk whose last row is not less; inside it, the first row that is not less.
    const auto chunk = std::partition_point(
        m_chunks.begin(), m_chunks.end(), [&](const std::vector<quint32> &c) { return lessThan(c.back()); });
    std::size_t rank = 0;
    for (auto it = m_chunks.begin(); it != chunk; ++it)
        rank += it->size();
    if (chunk == m_chunks.end())
        return rank;
    return rank + std::size_t(std::partition_point(chunk->begin(), chunk->end(), lessThan) - chunk->begin());
}

void TableIndex::splitIfFull(std::size_t chunk)
{
    // A chunk reaching 1024 ids is split into two halves of 512.
    if (m_chunks[chunk].size() < 2 * kChunkSize)
        return;
    std::vector<quint32> upper(m_chunks[chunk].begin() + kChunkSize, m_chunks[chunk].end());
    m_chunks[chunk].resize(kChunkSize);
    m_chunks.insert(m_chunks.begin() + std::ptrdiff_t(chunk) + 1, std::move(upper));
}

void TableIndex::insert(quint32 id)
{
    forgetLastChunk();
    ++m_size;
    if (m_chunks.empty()) {
        m_chunks.push_back({id});
        return;
    }
    const auto less = [&](quint32 row) { return compareRows(row, id) < 0; };
    auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                      [&](const std::vector<quint32> &c) { return less(c.back()); });
    // An id greater than every row goes at the end of the last chunk.
    if (chunk == m_chunks.end())
        --chunk;
    chunk->insert(std::partition_point(chunk->begin(), chunk->end(), less), id);
    splitIfFull(std::size_t(chunk - m_chunks.begin()));
}

void TableIndex::erase(quint32 id)
{
    forgetLastChunk();
    // The row must still hold the key values it was indexed with, since the search reads its
    // current cells.
    const auto less = [&](quint32 row) { return compareRows(row, id) < 0; };
    const auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                            [&](const std::vector<quint32> &c) { return less(c.back()); });
    if (chunk == m_chunks.end())
        return;
    const auto it = std::partition_point(chunk->begin(), chunk->end(), less);
    // An id not found here leaves the index unchanged.
    if (it == chunk->end() || *it != id)
        return;
    chunk->erase(it);
    --m_size;
    // Empty chunks are removed so that every chunk has a back() for the searches.
    if (chunk->empty())
        m_chunks.erase(chunk);
}

std::pair<std::size_t, std::size_t> TableIndex::locate(std::size_t rank) const
{
    std::size_t chunk = 0;
    std::size_t start = 0;
    // Starting from the cached chunk speeds up walks in rank order, while a lower rank restarts
    // from the first chunk. With chunks of 512, 512 and 300 ids, rank 700 gives chunk 1, offset
    // 188.
    if (m_lastChunk < m_chunks.size() && rank >= m_lastChunkStart) {
        chunk = m_lastChunk;
        start = m_lastChunkStart;
    }
    while (chunk < m_chunks.size() && rank - start >= m_chunks[chunk].size()) {
        start += m_chunks[chunk].size();
        ++chunk;
    }
    if (chunk < m_chunks.size()) {
        m_lastChunk = chunk;
        m_lastChunkStart = start;
    }
    return {chunk, rank - start};
}

void TableIndex::forgetLastChunk()
{
    m_lastChunk = 0;
    m_lastChunkStart = 0;
}

quint32 TableIndex::at(std::size_t rank) const
{
    // rank must be below the index size; otherwise locate returns one past the last chunk.
    const auto [chunk, offset] = locate(rank);
    return m_chunks[chunk][offset];
}

std::size_t TableIndex::rankOf(quint32 id) const
{
    return firstNot([&](quint32 row) { return compareRows(row, id) < 0; });
}

std::size_t TableIndex::lowerBound(const QVariant *probe, std::size_t partCount) const
{
    return firstNot([&](quint32 row) { return compareToProbe(row, probe, partCount) < 0; });
}

std::size_t TableIndex::upperBound(const QVariant *probe, std::size_t partCount) const
{
    // With <= the search passes every equal key and lands on the first greater one.
    return firstNot([&](quint32 row) { return compareToProbe(row, probe, partCount) <= 0; });
}

std::size_t TableIndex::partitionPoint(const std::function<bool(quint32)> &before) const
{
    return firstNot(before);
}

// Walks the rows holding the full key, starting from the first of them, and returns the first one
// that is not self. This lets a row check its own key without meeting itself.
std::optional<quint32> TableIndex::findEqual(const QVariant *probe, std::optional<quint32> self) const
{
    for (std::size_t rank = lowerBound(probe, m_parts.size()); rank < m_size; ++rank) {
        const quint32 row = at(rank);
        if (compareToProbe(row, probe, m_parts.size()) != 0)
            return std::nullopt;
        if (row != self)
            return row;
    }
    return std::nullopt;
}
