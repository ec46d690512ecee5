#pragma once

#include "tables/FieldDef.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class ColumnStore;

// A filter expression compiled once against a table's stored columns and then tested row by row.
// Forms: field op value, value op field, field op field, with op one of = <> < > <= >=; field IS [NOT]
// NULL and field = NULL; and, or, not, parentheses. Field names may be written in square brackets.
// Texts are in single quotes (two quotes for one); a text ending in '*' compared with = or <> matches
// by prefix. A text compared with a number or date field is converted to the field's type, so
// Address='219'and Group='3' compares numbers. A comparison with a null field is false.
class FilterExpression
{
public:
    // Throws TableError (BadFilter, or FieldNotFound for an unknown field name).
    FilterExpression(const QString &expression, const QList<FieldDef> &columns, bool caseInsensitive);
    ~FilterExpression();

    bool matches(const ColumnStore &data, quint32 row) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};
