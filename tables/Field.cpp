/*
 * Every read and write of a field object goes through its ClientTable: Value, setValue, AsString
 * and AsInteger call the table's field methods. The other typed getters read Value and then
 * convert it with FieldValues::convert, so a null value gives 0, false or an invalid QDateTime
 * without a conversion. Each typed setter only wraps its argument in a QVariant and leaves the
 * conversion to the table's setFieldValue.
 */
#include "tables/Field.h"

#include "tables/ClientTable.h"
#include "tables/FieldValues.h"

#include <algorithm>

Field::Field(ClientTable *table, QString name, FieldType type, int size, Kind kind)
    : m_table(table), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind)
{
}

int Field::DisplayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    // For a field "Qty" of size 0 this gives max(3, 10) = 10. For a text field "CustomerName" of
    // size 8 it gives max(12, 8) = 12, so the heading always fits.
    return std::max(int(m_name.size()), FieldTypes::isText(m_type) && m_size > 0 ? m_size : 10);
}

QVariant Field::Value() const
{
    return m_table->fieldValue(*this);
}

void Field::setValue(const QVariant &value)
{
    m_table->setFieldValue(*this, value);
}

bool Field::IsNull() const
{
    return !Value().isValid();
}

void Field::Clear()
{
    setValue(QVariant());
}

QString Field::AsString() const
{
    return m_table->fieldText(*this);
}

void Field::setAsString(const QString &text)
{
    setValue(text);
}

int Field::AsInteger() const
{
    return m_table->fieldInteger(*this);
}

void Field::setAsInteger(int value)
{
    setValue(value);
}

qlonglong Field::AsLargeInt() const
{
    const QVariant v = Value();
    return v.isValid() ? FieldValues::convert(v, FieldType::Int64, m_name).toLongLong() : 0;
}

void Field::setAsLargeInt(qlonglong value)
{
    setValue(value);
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    // A text value other than true or false, in any case and with spaces trimmed, makes convert
    // throw a TableError rather than return false.
    return v.isValid() && FieldValues::convert(v, FieldType::Boolean, m_name).toBool();
}

void Field::setAsBoolean(bool value)
{
    setValue(value);
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    return v.isValid() ? FieldValues::convert(v, FieldType::Float, m_name).toDouble() : 0.0;
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    return v.isValid() ? FieldValues::convert(v, FieldType::DateTime, m_name).toDateTime() : QDateTime();
}

void Field::setAsDateTime(const QDateTime &value)
{
    setValue(value);
}
