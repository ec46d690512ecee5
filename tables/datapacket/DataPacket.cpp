#include "tables/datapacket/DataPacket.h"

DataPacket::DataPacket(QList<FieldDef> columns) : m_columns(std::move(columns)), m_stride(m_columns.size()) {}

int DataPacket::columnIndex(QStringView name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (name.compare(m_columns[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

quint32 DataPacket::appendRow()
{
    m_cells.resize(m_cells.size() + m_stride);
    m_deleted.push_back(false);
    ++m_liveRows;
    return quint32(m_deleted.size() - 1);
}

void DataPacket::dropLastRow()
{
    m_cells.resize(m_cells.size() - m_stride);
    if (!m_deleted.back())
        --m_liveRows;
    m_deleted.pop_back();
}

void DataPacket::deleteRow(quint32 row)
{
    if (m_deleted[row])
        return;
    m_deleted[row] = true;
    --m_liveRows;
    for (std::size_t c = 0; c < m_stride; ++c)
        m_cells[std::size_t(row) * m_stride + c] = QVariant();
}

void DataPacket::reserveRows(quint32 rows)
{
    m_cells.reserve(std::size_t(rows) * m_stride);
    m_deleted.reserve(rows);
}
