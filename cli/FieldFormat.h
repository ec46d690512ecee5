#pragma once

#include <QJsonValue>
#include <QString>

class Field;

// How nxproject writes the value of a field: as a cell of a text table or as a JSON value.
namespace FieldFormat {

// The widest cell of a text table, in characters.
inline constexpr qsizetype kMaxCellWidth = 40;

// The field's text on one line, "(null)" for an empty field, cut to 40 characters.
QString cellText(const Field &field);
// A JSON number, boolean or string, or null for an empty field.
QJsonValue jsonValue(const Field &field);
// One JSON value as text.
QString jsonText(const QJsonValue &value);

} // namespace FieldFormat
