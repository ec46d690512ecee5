#pragma once

#include "tables/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class ClientTable;

// A field object: the way rules read and write one column of a table's current record. A data field
// binds by name, without regard to case, to the stored column of that name when the table opens; a
// calculated field is never stored and is filled by the table's calculation handler. Reading a null
// value through AsString/AsInteger/... gives "" / 0 / false, as the old platform did; Value() and
// IsNull() tell null apart. Writing needs the table in edit or insert state (calculated fields: also
// while the calculation handler runs).
class Field
{
public:
    enum class Kind
    {
        Data,
        Calculated
    };

    Field(ClientTable *table, QString name, FieldType type, int size, Kind kind);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    const QString &FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    // Text fields: the width the object accepts (writes are cut to it and to the stored width).
    int Size() const { return m_size; }
    Kind FieldKind() const { return m_kind; }
    bool Calculated() const { return m_kind == Kind::Calculated; }
    ClientTable *DataSet() const { return m_table; }

    // Characters a grid column shows; the field's size (at least the name's length) unless set.
    int DisplayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    // Marks a field whose value the table numbers itself when an inserted record is posted empty.
    bool AutoIncrement() const { return m_autoIncrement; }
    void setAutoIncrement(bool on) { m_autoIncrement = on; }

    QVariant Value() const;               // the value in the field's own type, or a null QVariant
    void setValue(const QVariant &value); // converts to the field's type; a null QVariant clears
    bool IsNull() const;
    void Clear();

    QString AsString() const;
    void setAsString(const QString &text);
    int AsInteger() const;
    void setAsInteger(int value);
    qlonglong AsLargeInt() const;
    void setAsLargeInt(qlonglong value);
    bool AsBoolean() const;
    void setAsBoolean(bool value);
    double AsFloat() const;
    void setAsFloat(double value);
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime &value);

private:
    friend class ClientTable;

    ClientTable *m_table;
    QString m_name;
    FieldType m_type;
    int m_size;
    Kind m_kind;
    int m_displayWidth = 0;
    bool m_autoIncrement = false;
    int m_slot = -1; // open table: the stored column (data) or the calculated-value slot
};
