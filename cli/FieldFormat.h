#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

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
// Appends the text of jsonValue(field), as jsonText writes it, without building a JSON document for
// every value: nxproject writes millions of them.
void appendJson(QString &out, const Field &field);
// Appends a string as a JSON string, as jsonText writes it.
void appendJsonString(QString &out, QStringView text);

} // namespace FieldFormat
