/*
 * Keeps rows column by column. Each column takes a storage kind from its value type: 32-bit
 * integers (booleans as 0 and 1), 64-bit integers, doubles, text packed into one UTF-16 buffer, or
 * a pool of QVariants for other types. A bitmap per column marks the rows holding a value. Text
 * and pooled cells hold an id into the column's pool, and pools only grow. Deleting a row marks it
 * and clears its bits without shifting ids. keepRows compacts the rows, and sortKeys turns a
 * column into integer keys that order like its values.
 */
#include "tables/ColumnStore.h"

#include "tables/FieldNames.h"
#include "tables/FieldValues.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

bool bitOf(const std::vector<std::uint64_t> &bits, quint32 row)
{
    // Rows past the bitmap's end read as absent, so a bitmap grows only when a bit is set. For
    // example, row 130 is bit 2 of word 2.
    const std::size_t word = row / 64;
    return word < bits.size() && (bits[word] >> (row % 64) & 1u) != 0;
}

template <typename T> void store(std::vector<T> &values, quint32 row, T value)
{
    // Growing fills the gap with value-initialised entries, which stay absent until their bit is
    // set.
    if (values.size() <= row)
        values.resize(std::size_t(row) + 1);
    values[row] = value;
}

// A three-way order built from < alone. For doubles, NaN compares equal to everything.
template <typename T> int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

ColumnStore::ColumnStore(QList<FieldDef> columns) : m_columns(std::move(columns))
{
    m_data.resize(std::size_t(m_columns.size()));
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        const QMetaType type = FieldTypes::valueType(m_columns[c].type);
        ColumnData &data = m_data[std::size_t(c)];
        if (type == QMetaType::fromType<int>() || type == QMetaType::fromType<bool>())
            data.kind = Kind::Int32;
        else if (type == QMetaType::fromType<qlonglong>())
            data.kind = Kind::Int64;
        else if (type == QMetaType::fromType<double>())
            data.kind = Kind::Double;
        else if (type == QMetaType::fromType<QString>())
            data.kind = Kind::Text;
        else
            data.kind = Kind::Pooled;
        // A text column's starts begins as [0], so text id n spans chars[starts[n], starts[n +
        // 1]).
        if (data.kind == Kind::Text)
            data.starts.push_back(0);
    }
}

// Returns a view into chars that stays valid only until chars reallocates.
QStringView ColumnStore::textOf(const ColumnData &data, quint32 id)
{
    const std::size_t begin = data.starts[id];
    return QStringView(data.chars.data() + begin, qsizetype(data.starts[std::size_t(id) + 1] - begin));
}

QStringView ColumnStore::text(quint32 row, int column) const
{
    const ColumnData &data = m_data[std::size_t(column)];
    // The row must hold a value. Callers check isNull first, as fieldText does.
    return textOf(data, quint32(data.narrow[row]));
}

int ColumnStore::columnIndex(QStringView name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (FieldNames::same(name, m_columns[i].name))
            return int(i);
    }
    return -1;
}

bool ColumnStore::isNull(quint32 row, int column) const
{
    return !bitOf(m_data[std::size_t(column)].present, row);
}

QVariant ColumnStore::cell(quint32 row, int column) const
{
    const ColumnData &data = m_data[std::size_t(column)];
    // An absent cell gives an invalid QVariant. Boolean columns stored as 0 or 1 are rebuilt as
    // bool.
    if (!bitOf(data.present, row))
        return {};
    switch (data.kind) {
    case Kind::Int32:
        if (m_columns[column].type == FieldType::Boolean)
            return QVariant(data.narrow[row] != 0);
        return QVariant(int(data.narrow[row]));
    case Kind::Int64:
        return QVariant(qlonglong(data.wide[row]));
    case Kind::Double:
        return QVariant(data.real[row]);
    case Kind::Text:
        return QVariant(textOf(data, quint32(data.narrow[row])).toString());
    case Kind::Pooled:
        return data.pool[std::size_t(quint32(data.narrow[row]))];
    }
    return {};
}

int ColumnStore::compareCells(quint32 a, quint32 b, int column, bool caseInsensitive) const
{
    const ColumnData &data = m_data[std::size_t(column)];
    const bool aNull = !bitOf(data.present, a);
    const bool bNull = !bitOf(data.present, b);
    // A null sorts before any value, and two nulls are equal.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    switch (data.kind) {
    case Kind::Int32: // Booleans are stored as 0 and 1
        return order(data.narrow[a], data.narrow[b]);
    case Kind::Int64:
        return order(data.wide[a], data.wide[b]);
    case Kind::Double:
        return order(data.real[a], data.real[b]);
    case Kind::Text: {
        const auto idA = quint32(data.narrow[a]);
        const auto idB = quint32(data.narrow[b]);
        // Cells sharing a pool id are equal without their texts being read.
        if (idA == idB)
            return 0;
        const int c = textOf(data, idA).compare(textOf(data, idB),
                                                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Pooled: {
        const auto idA = std::size_t(quint32(data.narrow[a]));
        const auto idB = std::size_t(quint32(data.narrow[b]));
        if (idA == idB)
            return 0;
        return FieldValues::compare(data.pool[idA], data.pool[idB], m_columns[column].type, caseInsensitive);
    }
    }
    return 0;
}

int ColumnStore::compareCellTo(quint32 row, int column, const QVariant &value, bool caseInsensitive) const
{
    const ColumnData &data = m_data[std::size_t(column)];
    // Present text is compared in place against a QString. Everything else goes through cell() and
    // FieldValues::compare.
    if (data.kind == Kind::Text && bitOf(data.present, row) &&
        value.metaType() == QMetaType::fromType<QString>()) {
        const int c = textOf(data, quint32(data.narrow[row]))
                          .compare(*static_cast<const QString *>(value.constData()),
                                   caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return FieldValues::compare(cell(row, column), value, m_columns[column].type, caseInsensitive);
}

std::vector<qint64> ColumnStore::textRanks(const ColumnData &data)
{
    // Texts compare by their UTF-16 units. Each text's first units, packed into one number, order most
    // pairs without looking at the texts; only texts that share them are compared in place. Eight units
    // fit when every unit of the column is below 256, four otherwise.
    const bool narrowUnits =
        std::all_of(data.chars.begin(), data.chars.end(), [](char16_t unit) { return unit < 256; });
    // For example, with 8-bit units "ab" packs to 0x6162000000000000. Shorter texts are padded
    // with 0, so "ab" sorts before "abc".
    const int unitBits = narrowUnits ? 8 : 16;
    const std::size_t unitsInPrefix = 64 / std::size_t(unitBits);
    struct Entry
    {
        std::uint64_t prefix;
        quint32 id;
    };
    // Holds the number of stored texts, which is one less than the number of starts.
    const std::size_t count = data.starts.size() - 1;
    std::vector<Entry> entries(count);
    for (quint32 id = 0; id < count; ++id) {
        const QStringView text = textOf(data, id);
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < unitsInPrefix; ++i)
            prefix = prefix << unitBits | (i < std::size_t(text.size()) ? text[qsizetype(i)].unicode() : 0u);
        entries[id] = {prefix, id};
    }
    const auto compare = [&](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        const int c = textOf(data, a.id).compare(textOf(data, b.id), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    std::sort(entries.begin(), entries.end(),
              [&](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    std::vector<qint64> ranks(count);
    qint64 rank = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Ranks are dense: equal texts share a rank, and each new distinct text adds one.
        if (i > 0 && compare(entries[i - 1], entries[i]) != 0)
            ++rank;
        ranks[entries[i].id] = rank;
    }
    return ranks;
}

std::vector<qint64> ColumnStore::sortKeys(int column, bool caseInsensitive) const
{
    const ColumnData &data = m_data[std::size_t(column)];
    // Int64 and Double columns give no keys. Int32 keys are the values themselves, while text and
    // pooled keys are the ranks of their pool ids.
    if (data.kind != Kind::Int32 && data.kind != Kind::Text && data.kind != Kind::Pooled)
        return {};
    std::vector<qint64> ranks;
    if (data.kind == Kind::Text && !caseInsensitive)
        ranks = textRanks(data);
    else if (data.kind != Kind::Int32) {
        const FieldType type = m_columns[column].type;
        const auto compare = [&](quint32 a, quint32 b) {
            if (data.kind == Kind::Text) {
                const int c = textOf(data, a).compare(textOf(data, b), Qt::CaseInsensitive);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            return FieldValues::compare(data.pool[a], data.pool[b], type, caseInsensitive);
        };
        // Every pool entry is ranked, including entries no row refers to any more.
        std::vector<quint32> ids(data.kind == Kind::Text ? data.starts.size() - 1 : data.pool.size());
        std::iota(ids.begin(), ids.end(), quint32(0));
        std::sort(ids.begin(), ids.end(), [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
        ranks.resize(ids.size());
        qint64 rank = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && compare(ids[i - 1], ids[i]) != 0)
                ++rank;
            ranks[ids[i]] = rank;
        }
    }
    // One key per row id, deleted rows included. Absent cells get the minimum, matching the
    // nulls-first order of compareCells.
    std::vector<qint64> keys(m_deleted.size(), std::numeric_limits<qint64>::min());
    for (quint32 row = 0; row < keys.size(); ++row) {
        if (!bitOf(data.present, row))
            continue;
        keys[row] = data.kind == Kind::Int32 ? qint64(data.narrow[row]) : ranks[quint32(data.narrow[row])];
    }
    return keys;
}

void ColumnStore::setPresent(ColumnData &data, quint32 row, bool on)
{
    const std::size_t word = row / 64;
    // Clearing never grows the bitmap, while setting grows it to cover the row.
    if (!on) {
        if (word < data.present.size())
            data.present[word] &= ~(std::uint64_t(1) << (row % 64));
        return;
    }
    if (data.present.size() <= word)
        data.present.resize(word + 1);
    data.present[word] |= std::uint64_t(1) << (row % 64);
}

void ColumnStore::setCell(quint32 row, int column, const QVariant &value)
{
    ColumnData &data = m_data[std::size_t(column)];
    // An invalid value only clears presence. The old payload stays in place but is no longer read.
    if (!value.isValid()) {
        setPresent(data, row, false);
        return;
    }
    switch (data.kind) {
    case Kind::Int32:
        store(data.narrow, row,
              qint32(m_columns[column].type == FieldType::Boolean ? value.toBool() : value.toInt()));
        break;
    case Kind::Int64:
        store(data.wide, row, qint64(value.toLongLong()));
        break;
    case Kind::Double:
        store(data.real, row, value.toDouble());
        break;
    case Kind::Text:
        // A post writes back every column: an unchanged value keeps its place.
        if (bitOf(data.present, row) && textOf(data, quint32(data.narrow[row])) == value.toString())
            return;
        // A changed text is appended as a new pool entry, and the old one is never reused.
        store(data.narrow, row, qint32(addToPool(column, value)));
        break;
    case Kind::Pooled:
        // A post writes back every column: an unchanged value keeps its place in the pool.
        if (bitOf(data.present, row) && data.pool[std::size_t(quint32(data.narrow[row]))] == value)
            return;
        store(data.narrow, row, qint32(addToPool(column, value)));
        break;
    }
    setPresent(data, row, true);
}

void ColumnStore::setInteger(quint32 row, int column, qint32 value)
{
    ColumnData &data = m_data[std::size_t(column)];
    store(data.narrow, row, value);
    setPresent(data, row, true);
}

void ColumnStore::setWide(quint32 row, int column, qint64 value)
{
    ColumnData &data = m_data[std::size_t(column)];
    store(data.wide, row, value);
    setPresent(data, row, true);
}

void ColumnStore::setReal(quint32 row, int column, double value)
{
    ColumnData &data = m_data[std::size_t(column)];
    store(data.real, row, value);
    setPresent(data, row, true);
}

// A text's id is its position in starts minus one. For example, starting from starts [0], adding
// "abc" gives [0, 3] and id 0.
quint32 ColumnStore::addToPool(int column, const QVariant &value)
{
    ColumnData &data = m_data[std::size_t(column)];
    if (data.kind == Kind::Text) {
        const QString text = value.toString();
        data.chars.insert(data.chars.end(), text.utf16(), text.utf16() + text.size());
        data.starts.push_back(data.chars.size());
        return quint32(data.starts.size() - 2);
    }
    data.pool.push_back(value);
    return quint32(data.pool.size() - 1);
}

void ColumnStore::setPooled(quint32 row, int column, quint32 poolId)
{
    ColumnData &data = m_data[std::size_t(column)];
    // poolId must come from addToPool on the same column.
    store(data.narrow, row, qint32(poolId));
    setPresent(data, row, true);
}

void ColumnStore::clearRow(quint32 row)
{
    // Only presence bits are cleared. Payload vectors keep their size.
    for (ColumnData &data : m_data)
        setPresent(data, row, false);
}

// The new id is the next position, with no cells present.
quint32 ColumnStore::appendRow()
{
    m_deleted.push_back(false);
    ++m_liveRows;
    return quint32(m_deleted.size() - 1);
}

void ColumnStore::dropLastRow()
{
    clearRow(quint32(m_deleted.size() - 1));
    // A deleted row was already removed from the live count.
    if (!m_deleted.back())
        --m_liveRows;
    m_deleted.pop_back();
}

void ColumnStore::deleteRow(quint32 row)
{
    // Deleting a row twice is ignored. The id stays taken until keepRows.
    if (m_deleted[row])
        return;
    m_deleted[row] = true;
    --m_liveRows;
    clearRow(row);
}

void ColumnStore::reserveRows(quint32 rows)
{
    const std::size_t sofar = m_deleted.size();
    m_deleted.reserve(rows);
    // With no rows yet there is nothing to scale from. Columns with an empty bitmap are skipped as
    // well.
    if (sofar == 0 || rows <= sofar)
        return;
    for (ColumnData &data : m_data) {
        if (data.present.empty())
            continue;
        data.present.reserve(rows / 64 + 1);
        switch (data.kind) {
        case Kind::Int32:
            data.narrow.reserve(rows);
            break;
        case Kind::Int64:
            data.wide.reserve(rows);
            break;
        case Kind::Double:
            data.real.reserve(rows);
            break;
        case Kind::Text:
            data.narrow.reserve(rows);
            // Text and pool buffers grow in proportion to their current use per row. For example,
            // 2000 chars over 100 rows reserves 20000 chars for 1000 rows.
            data.starts.reserve(data.starts.size() * rows / sofar);
            data.chars.reserve(data.chars.size() * rows / sofar);
            break;
        case Kind::Pooled:
            data.narrow.reserve(rows);
            data.pool.reserve(data.pool.size() * rows / sofar);
            break;
        }
    }
}

void ColumnStore::keepRows(const std::vector<quint32> &rows)
{
    // rows lists old ids in their new order, so rows[i] becomes id i. Pools move over intact, so
    // the ids in narrow stay valid. Absent cells stay absent.
    for (ColumnData &data : m_data) {
        ColumnData kept;
        kept.kind = data.kind;
        kept.chars = std::move(data.chars);
        kept.starts = std::move(data.starts);
        kept.pool = std::move(data.pool);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const quint32 from = rows[i];
            if (!bitOf(data.present, from))
                continue;
            const auto to = quint32(i);
            switch (data.kind) {
            case Kind::Int32:
            case Kind::Text:
            case Kind::Pooled:
                store(kept.narrow, to, data.narrow[from]);
                break;
            case Kind::Int64:
                store(kept.wide, to, data.wide[from]);
                break;
            case Kind::Double:
                store(kept.real, to, data.real[from]);
                break;
            }
            setPresent(kept, to, true);
        }
        data = std::move(kept);
    }
    m_deleted.assign(rows.size(), false);
    m_liveRows = quint32(rows.size());
}

std::size_t ColumnStore::storageBytes() const
{
    // An estimate from capacities that counts m_deleted at one bit per entry. Only QString and
    // QByteArray pool entries add their heap size.
    std::size_t bytes = m_deleted.capacity() / 8;
    for (const ColumnData &data : m_data) {
        bytes += data.present.capacity() * sizeof(std::uint64_t) + data.narrow.capacity() * sizeof(qint32) +
                 data.wide.capacity() * sizeof(qint64) + data.real.capacity() * sizeof(double) +
                 data.chars.capacity() * sizeof(char16_t) + data.starts.capacity() * sizeof(std::size_t) +
                 data.pool.capacity() * sizeof(QVariant);
        for (const QVariant &value : data.pool) {
            if (value.metaType() == QMetaType::fromType<QString>())
                bytes += std::size_t(value.toString().capacity()) * sizeof(QChar);
            else if (value.metaType() == QMetaType::fromType<QByteArray>())
                bytes += std::size_t(value.toByteArray().capacity());
        }
    }
    return bytes;
}
