#pragma once

#include "tables/ColumnStore.h"
#include "tables/FieldType.h"
#include "tables/IndexDef.h"

#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// One order over a table's rows: record ids sorted by the key columns and then by id, kept in chunks
// of a few hundred ids so that an insert or an erase moves only one chunk. Searches are binary over
// the chunks and inside one; a rank (position in the order) costs one pass over the chunk sizes.
// An index with no key parts is the insertion order.
class TableIndex
{
public:
    struct KeyPart
    {
        int column = 0;
        FieldType type = FieldType::Text;
        bool descending = false;
        bool caseInsensitive = false;
    };

    TableIndex(IndexDef def, std::vector<KeyPart> parts, const ColumnStore *data);

    const IndexDef &def() const { return m_def; }
    const std::vector<KeyPart> &parts() const { return m_parts; }
    bool unique() const { return (m_def.options & (IndexDef::Unique | IndexDef::Primary)) != 0; }

    // Sorts every live row; returns a pair of rows with equal keys when the index is unique.
    std::optional<std::pair<quint32, quint32>> build();
    void insert(quint32 id);
    // The row must still hold the values it was inserted with.
    void erase(quint32 id);

    std::size_t size() const { return m_size; }
    quint32 at(std::size_t rank) const;
    std::size_t rankOf(quint32 id) const;

    // Key probes hold one value a key part (already in the column's type); partCount leading parts count.
    int compareToProbe(quint32 row, const QVariant *probe, std::size_t partCount) const;
    std::size_t lowerBound(const QVariant *probe, std::size_t partCount) const;
    std::size_t upperBound(const QVariant *probe, std::size_t partCount) const;
    // The first rank whose row is not "before"; before must hold for a leading run of the order.
    std::size_t partitionPoint(const std::function<bool(quint32)> &before) const;
    // A row other than self whose key equals probe on every part.
    std::optional<quint32> findEqual(const QVariant *probe, std::optional<quint32> self) const;

private:
    int compareRows(quint32 a, quint32 b) const;
    // Sorts row ids by the key parts and then by id.
    void sortRows(std::vector<quint32> &ids) const;
    // The first rank where lessThan(row) is false.
    template <typename Pred> std::size_t firstNot(const Pred &lessThan) const;
    std::pair<std::size_t, std::size_t> locate(std::size_t rank) const;
    void forgetLastChunk();
    void splitIfFull(std::size_t chunk);
    std::vector<QVariant> probeOf(quint32 row) const;

    IndexDef m_def;
    std::vector<KeyPart> m_parts;
    const ColumnStore *m_data;
    std::vector<std::vector<quint32>> m_chunks;
    std::size_t m_size = 0;
    // Where the last rank look-up ended: a chunk and the rank it starts at. A walk in order then finds
    // each next rank without counting from the first chunk; any change of the chunks forgets it.
    mutable std::size_t m_lastChunk = 0;
    mutable std::size_t m_lastChunkStart = 0;
};
