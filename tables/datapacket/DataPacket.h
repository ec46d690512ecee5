#pragma once

#include "tables/FieldDef.h"
#include "tables/datapacket/DataPacketFormat.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// The records of one table as a data-packet file holds them: the stored columns, the rows (held
// row after row in one flat vector, one QVariant a cell, a null QVariant for null) and the PARAMS
// attributes. A deleted row keeps its id, so record ids stay valid for the indexes.
class DataPacket
{
public:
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
    const QVariant &cell(quint32 row, int column) const
    {
        return m_cells[std::size_t(row) * m_stride + column];
    }
    QVariant &cell(quint32 row, int column) { return m_cells[std::size_t(row) * m_stride + column]; }
    const QVariant *row(quint32 row) const { return m_cells.data() + std::size_t(row) * m_stride; }

    // Appends a row of nulls and returns its id.
    quint32 appendRow();
    // Removes the last row appended (a refused insert).
    void dropLastRow();
    void deleteRow(quint32 row);
    void reserveRows(quint32 rows);

    // PARAMS attributes in file order, apart from CHANGE_LOG (the change log is applied on load).
    QList<std::pair<QString, QString>> params;
    DataPacketFormat format = DataPacketFormat::Xml;

private:
    QList<FieldDef> m_columns;
    std::size_t m_stride = 0;
    std::vector<QVariant> m_cells;
    std::vector<bool> m_deleted;
    quint32 m_liveRows = 0;
};
