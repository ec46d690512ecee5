/*
 * Forwards the presented table's currentChanged through one connection, which each setDataSet
 * replaces.
 */
#include "tables/DataLink.h"

#include "tables/ClientTable.h"

DataLink::DataLink(ClientTable *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

ClientTable *DataLink::DataSet() const
{
    return m_dataSet;
}

void DataLink::setDataSet(ClientTable *dataSet)
{
    // Disconnecting first stops a replaced table from still signalling through this link.
    disconnect(m_connection);
    m_dataSet = dataSet;
    if (dataSet)
        m_connection = connect(dataSet, &ClientTable::currentChanged, this, &DataLink::currentChanged);
    emit currentChanged();
}
