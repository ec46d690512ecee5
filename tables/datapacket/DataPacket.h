#pragma once

#include "tables/FieldDef.h"
#include "tables/datapacket/DataPacketFormat.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

// The records of one table as a data-packet file holds them: the stored columns, the rows and the
// PARAMS attributes. Rows are kept column by column and compactly: integers, Booleans and numbers in
// typed arrays, every other value once in a per-column pool that cells point into, and nulls as
// missing bits. A column that never held a value costs nothing, however many rows there are.
// A deleted row keeps its id, so record ids stay valid for the indexes.
class DataPacket
{
public:
    // A cell of a packet, to read or to assign: packet.cell(row, column) = value.
    class CellRef
    {
    public:
        CellRef(DataPacket &packet, quint32 row, int column) : m_packet(packet), m_row(row), m_column(column)
        {
        }
        CellRef &operator=(const QVariant &value)
        {
            m_packet.setCell(m_row, m_column, value);
            return *this;
        }
        operator QVariant() const { return value(); }
        QVariant value() const { return std::as_const(m_packet).cell(m_row, m_column); }
        bool isValid() const { return !m_packet.isNull(m_row, m_column); }
        int toInt() const { return value().toInt(); }
        qlonglong toLongLong() const { return value().toLongLong(); }
        double toDouble() const { return value().toDouble(); }
        QString toString() const { return value().toString(); }
        friend bool operator==(const CellRef &a, const CellRef &b) { return a.value() == b.value(); }

    private:
        DataPacket &m_packet;
        quint32 m_row;
        int m_column;
    };

    DataPacket() = default;
    explicit DataPacket(QList<FieldDef> columns);

    const QList<FieldDef> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // Column of that name, without regard to case; -1 when there is none.
    int columnIndex(QStringView name) const;

    // Every row id ever appended, deleted ones included.
    quint32 rowSlots() const { return quint32(m_deleted.size()); }
    // Rows that are not deleted.
    quint32 rowCount() const { return m_liveRows; }
    bool isDeleted(quint32 row) const { return m_deleted[row]; }

    // The value in FieldTypes::valueType of the column, or a null QVariant.
    QVariant cell(quint32 row, int column) const;
    CellRef cell(quint32 row, int column) { return CellRef(*this, row, column); }
    bool isNull(quint32 row, int column) const;
    // Stores a value already in the column's type (a null QVariant clears the cell).
    void setCell(quint32 row, int column, const QVariant &value);

    // Pooled columns (texts, dates, times, blobs): a value stored once and shared by many cells.
    bool isPooled(int column) const { return m_data[std::size_t(column)].kind == Kind::Pooled; }
    quint32 addToPool(int column, QVariant value);
    // The value of a cell of a pooled column where it is kept, for searches that read many; null for a
    // null cell.
    const QVariant *pooledCell(quint32 row, int column) const;
    void setPooled(quint32 row, int column, quint32 poolId);

    // Appends a row of nulls and returns its id.
    quint32 appendRow();
    // Removes the last row appended (a refused insert).
    void dropLastRow();
    void deleteRow(quint32 row);
    void reserveRows(quint32 rows);
    // Keeps the rows listed, in that order, as rows 0, 1, ...; the others are dropped.
    void keepRows(const std::vector<quint32> &rows);

    // The bytes the rows take: cells, null bits and pooled values.
    std::size_t storageBytes() const;

    // PARAMS attributes in file order, apart from CHANGE_LOG (the change log is applied on load).
    QList<std::pair<QString, QString>> params;
    DataPacketFormat format = DataPacketFormat::Xml;

private:
    enum class Kind
    {
        Int32,  // 8-, 16- and 32-bit integers, auto-increment values and Booleans
        Int64,  // 64-bit and unsigned 32-bit integers
        Double, // floating-point, currency and BCD numbers
        Pooled  // everything else
    };
    // One stored column. The arrays grow to the last row that held a value; rows past them are null.
    struct ColumnData
    {
        Kind kind = Kind::Pooled;
        std::vector<std::uint64_t> present; // one bit a row
        std::vector<qint32> narrow;         // Int32 values, or pool ids of a Pooled column
        std::vector<qint64> wide;           // Int64 values
        std::vector<double> real;           // Double values
        std::vector<QVariant> pool;
    };

    void setPresent(ColumnData &data, quint32 row, bool on);
    void clearRow(quint32 row);

    QList<FieldDef> m_columns;
    std::vector<ColumnData> m_data;
    std::vector<bool> m_deleted;
    quint32 m_liveRows = 0;
};
