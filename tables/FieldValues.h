#pragma once

#include "tables/FieldType.h"

#include <QString>
#include <QVariant>

// Conversions and comparisons of cell values. A cell holds exactly FieldTypes::valueType(type) of its
// column, or a null QVariant.
namespace FieldValues {

// The value in the QVariant type of the field type; a null QVariant stays null. Throws TableError
// (TypeMismatch) when the value does not fit, naming fieldName.
QVariant convert(const QVariant &value, FieldType type, const QString &fieldName);
// Orders two cells of one type: null first, texts by UTF-16 code units (or case-folded).
int compare(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive);
// The text a field shows (AsString): "" for null, True/False, ISO dates.
QString toDisplayText(const QVariant &value, FieldType type);

inline const QString &textOf(const QVariant &value)
{
    return *static_cast<const QString *>(value.constData());
}

} // namespace FieldValues
