/*
 * Stores a table's rows column by column: each column keeps one presence bit per row and one typed
 * array chosen from the column's value type, and pooled columns keep indexes into a per-column
 * vector of values. Reads test the presence bit first, so a row past the end of any array reads as
 * null. Rows are appended, dropped from the end, marked deleted, or compacted by keepRows, which
 * renumbers the survivors and rebuilds the arrays of every column.
 */
#include "tables/datapacket/DataPacket.h"

namespace {

// Rows beyond the bit array's length read as absent, so the array only needs to grow when a bit is
// set; row 70 is word 1, bit 6.
bool bitOf(const std::vector<std::uint64_t> &bits, quint32 row)
{
    const std::size_t word = row / 64;
    return word < bits.size() && (bits[word] >> (row % 64) & 1u) != 0;
}

// Grows the array to hold index row and fills the gap with zeros; cell and pooledCell read a slot
// only when its presence bit is set.
template <typename T> void store(std::vector<T> &values, quint32 row, T value)
{
    if (values.size() <= row)
        values.resize(std::size_t(row) + 1);
    values[row] = value;
}

} // namespace

// The storage kind follows the column's value type: Booleans share the 32-bit array with ints,
// qlonglong gets the 64-bit array, double gets the real array, and every other type is pooled.
DataPacket::DataPacket(QList<FieldDef> columns) : m_columns(std::move(columns))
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
        else
            data.kind = Kind::Pooled;
    }
}

int DataPacket::columnIndex(QStringView name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (name.compare(m_columns[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool DataPacket::isNull(quint32 row, int column) const
{
    return !bitOf(m_data[std::size_t(column)].present, row);
}

QVariant DataPacket::cell(quint32 row, int column) const
{
    const ColumnData &data = m_data[std::size_t(column)];
    if (!bitOf(data.present, row))
        return {};
    switch (data.kind) {
    case Kind::Int32:
        // Booleans are stored as 0 or 1 in the narrow array; only the column's declared type tells
        // them apart from ints.
        if (m_columns[column].type == FieldType::Boolean)
            return QVariant(data.narrow[row] != 0);
        return QVariant(int(data.narrow[row]));
    case Kind::Int64:
        return QVariant(qlonglong(data.wide[row]));
    case Kind::Double:
        return QVariant(data.real[row]);
    case Kind::Pooled:
        // In a pooled column the narrow array holds the pool index, read back as unsigned.
        return data.pool[std::size_t(quint32(data.narrow[row]))];
    }
    return {};
}

const QVariant *DataPacket::pooledCell(quint32 row, int column) const
{
    const ColumnData &data = m_data[std::size_t(column)];
    if (!bitOf(data.present, row))
        return nullptr;
    return &data.pool[std::size_t(quint32(data.narrow[row]))];
}

// Clearing never grows the bit array, because a missing word already reads as absent; setting
// grows it up to the word that holds the row.
void DataPacket::setPresent(ColumnData &data, quint32 row, bool on)
{
    const std::size_t word = row / 64;
    if (!on) {
        if (word < data.present.size())
            data.present[word] &= ~(std::uint64_t(1) << (row % 64));
        return;
    }
    if (data.present.size() <= word)
        data.present.resize(word + 1);
    data.present[word] |= std::uint64_t(1) << (row % 64);
}

void DataPacket::setCell(quint32 row, int column, const QVariant &value)
{
    ColumnData &data = m_data[std::size_t(column)];
    // An invalid QVariant makes a null: only the presence bit is cleared, and the stored value
    // stays in place but is no longer read.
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
    case Kind::Pooled:
        // A post writes back every column: an unchanged value keeps its place in the pool.
        if (bitOf(data.present, row) && data.pool[std::size_t(quint32(data.narrow[row]))] == value)
            return;
        // A changed value is appended to the pool rather than written over its old entry, because
        // other cells may share that entry; the old entry stays in the pool.
        store(data.narrow, row, qint32(addToPool(column, value)));
        break;
    }
    setPresent(data, row, true);
}

// Appends without looking for an equal value, so the same value added twice gets two ids; an id is
// the value's position in the pool.
quint32 DataPacket::addToPool(int column, QVariant value)
{
    std::vector<QVariant> &pool = m_data[std::size_t(column)].pool;
    pool.push_back(std::move(value));
    return quint32(pool.size() - 1);
}

// Points the cell at an existing pool entry; the id is not checked against the pool's size.
void DataPacket::setPooled(quint32 row, int column, quint32 poolId)
{
    ColumnData &data = m_data[std::size_t(column)];
    store(data.narrow, row, qint32(poolId));
    setPresent(data, row, true);
}

void DataPacket::clearRow(quint32 row)
{
    for (ColumnData &data : m_data)
        setPresent(data, row, false);
}

quint32 DataPacket::appendRow()
{
    m_deleted.push_back(false);
    ++m_liveRows;
    return quint32(m_deleted.size() - 1);
}

// The cells are cleared before the slot is popped, so an appendRow that takes the same id again
// starts from nulls; the live count drops only if the row was not already deleted.
void DataPacket::dropLastRow()
{
    clearRow(quint32(m_deleted.size() - 1));
    if (!m_deleted.back())
        --m_liveRows;
    m_deleted.pop_back();
}

// Deleting a row twice changes nothing, which keeps the live count right; the slot stays, so later
// ids do not shift, and its cells are cleared.
void DataPacket::deleteRow(quint32 row)
{
    if (m_deleted[row])
        return;
    m_deleted[row] = true;
    --m_liveRows;
    clearRow(row);
}

void DataPacket::reserveRows(quint32 rows)
{
    m_deleted.reserve(rows);
}

// Rebuilds each column so that kept row i takes the cells of rows[i], copying only present cells
// so nulls stay null. The pool moves over whole, so the pool ids in the narrow array stay valid
// without remapping, even for entries that no kept row uses. For rows {4, 1}, old row 4 becomes
// row 0 and old row 1 becomes row 1.
void DataPacket::keepRows(const std::vector<quint32> &rows)
{
    for (ColumnData &data : m_data) {
        ColumnData kept;
        kept.kind = data.kind;
        kept.pool = std::move(data.pool);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const quint32 from = rows[i];
            if (!bitOf(data.present, from))
                continue;
            const auto to = quint32(i);
            switch (data.kind) {
            case Kind::Int32:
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
    // Every kept row becomes live and undeleted.
    m_deleted.assign(rows.size(), false);
    m_liveRows = quint32(rows.size());
}

// Counts capacities, not sizes, so reserved but unused room is included, and m_deleted is taken at
// one bit per entry; pooled strings and byte arrays add their own buffers, while other pooled
// values count only their QVariant.
std::size_t DataPacket::storageBytes() const
{
    std::size_t bytes = m_deleted.capacity() / 8;
    for (const ColumnData &data : m_data) {
        bytes += data.present.capacity() * sizeof(std::uint64_t) + data.narrow.capacity() * sizeof(qint32) +
                 data.wide.capacity() * sizeof(qint64) + data.real.capacity() * sizeof(double) +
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
