#pragma once

#include "tables/FieldDef.h"
#include "tables/datapacket/DataPacketFormat.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

// The records of a client table in memory: the stored columns, the rows and the PARAMS attributes of
// the data-packet file they were read from (tables/datapacket/ reads and writes that file). Rows are kept
// column by column and compactly: integers, Booleans and numbers in typed arrays, texts one after the other
// in one character array per column, every other value in a per-column pool; text and pooled cells point to a
// value, which many cells may share; nulls are missing bits. A column that never held a value costs nothing,
// however many rows there are. A deleted row keeps its id, so record ids stay valid for the indexes.
class ColumnStore
{
public:
    // A cell of a packet, to read or to assign: packet.cell(row, column) = value.
    class CellRef
    {
    public:
        CellRef(ColumnStore &packet, quint32 row, int column) : m_packet(packet), m_row(row), m_column(column)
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
        ColumnStore &m_packet;
        quint32 m_row;
        int m_column;
    };

    ColumnStore() = default;
    explicit ColumnStore(QList<FieldDef> columns);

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
    // The text of a cell of a text column that is not null, where it is stored: valid until the column
    // changes.
    QStringView text(quint32 row, int column) const;
    // The value of a cell of a 32-bit whole-number column that is not null.
    qint32 int32(quint32 row, int column) const { return m_data[std::size_t(column)].narrow[row]; }
    CellRef cell(quint32 row, int column) { return CellRef(*this, row, column); }
    bool isNull(quint32 row, int column) const;
    // Orders two cells of a column as FieldValues::compare does, without copying their values: sorting
    // an index compares cells millions of times.
    int compareCells(quint32 a, quint32 b, int column, bool caseInsensitive) const;
    // Orders a cell against a value already in the column's type, as FieldValues::compare does; a text
    // is compared where it is kept.
    int compareCellTo(quint32 row, int column, const QVariant &value, bool caseInsensitive) const;
    // A number for every row slot that orders the column's cells as compareCells does, nulls lowest and
    // texts by their rank among the column's values, so that a sort compares numbers; empty for columns
    // of 64-bit integers and numbers, which compareCells orders as they are.
    std::vector<qint64> sortKeys(int column, bool caseInsensitive) const;
    // Stores a value already in the column's type (a null QVariant clears the cell).
    void setCell(quint32 row, int column, const QVariant &value);

    // Stores a value read from a file without a QVariant: setInteger for 8- to 32-bit integers and
    // Booleans (0 or 1), setWide for 64-bit and unsigned 32-bit integers, setReal for numbers.
    void setInteger(quint32 row, int column, qint32 value);
    void setWide(quint32 row, int column, qint64 value);
    void setReal(quint32 row, int column, double value);

    // Text and pooled columns (texts, dates, times, blobs): a value stored once and shared by many cells.
    quint32 addToPool(int column, const QVariant &value);
    void setPooled(quint32 row, int column, quint32 poolId);

    // Appends a row of nulls and returns its id.
    quint32 appendRow();
    // Removes the last row appended (a refused insert).
    void dropLastRow();
    void deleteRow(quint32 row);
    // Makes room for that many rows in all, their values as frequent as in the rows so far: a column
    // that holds no value yet gets none, a pool grows in proportion.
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
        Text,   // texts and memos
        Pooled  // everything else
    };
    // One stored column. The arrays grow to the last row that held a value; rows past them are null.
    struct ColumnData
    {
        Kind kind = Kind::Pooled;
        std::vector<std::uint64_t> present; // one bit a row
        std::vector<qint32> narrow;         // Int32 values, or text or pool ids
        std::vector<qint64> wide;           // Int64 values
        std::vector<double> real;           // Double values
        std::vector<char16_t> chars;        // Text values one after the other,
        std::vector<std::size_t> starts;    // where each begins, and where the next would
        std::vector<QVariant> pool;
    };

    static QStringView textOf(const ColumnData &data, quint32 id);
    // The rank of every text of a text column among its texts, compared case-sensitively.
    static std::vector<qint64> textRanks(const ColumnData &data);

    void setPresent(ColumnData &data, quint32 row, bool on);
    void clearRow(quint32 row);

    QList<FieldDef> m_columns;
    std::vector<ColumnData> m_data;
    std::vector<bool> m_deleted;
    quint32 m_liveRows = 0;
};
