#pragma once

#include <QObject>
#include <QPointer>

class ClientTable;

// A data link (the old platform's data source): presents one table to the detail tables that follow
// its current record.
class DataLink : public QObject
{
    Q_OBJECT
public:
    explicit DataLink(ClientTable *dataSet = nullptr, QObject *parent = nullptr);

    ClientTable *DataSet() const;
    void setDataSet(ClientTable *dataSet);

signals:
    // The presented table moved to another record, was opened, closed, reloaded or posted a record.
    void currentChanged();

private:
    QPointer<ClientTable> m_dataSet;
    QMetaObject::Connection m_connection;
};
