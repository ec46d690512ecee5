#pragma once

#include "platform/core/Error.h"

// The failures of a client table. Every table operation reports its failure by throwing one of these;
// kind() tells callers (and tests) which rule was broken, message() says it in words with the names
// of the table, field, index or file involved.
class TableError : public Error
{
public:
    enum class Kind
    {
        Closed,          // the table is closed (or open, for a change of structure)
        NotEditing,      // a field was written outside edit or insert state
        FieldNotFound,   // no field of that name (or a file lacks the column a field object needs)
        TypeMismatch,    // a value or a column does not fit the field's type
        KeyViolation,    // a unique index already holds the key
        RequiredField,   // a required field was left empty on post
        IndexNotFound,   // no index of that name
        BadFilter,       // the filter expression cannot be compiled
        NoCurrentRecord, // edit or delete on an empty view
        FileError,       // a file cannot be read or written
        FormatError      // a data packet is malformed; the message names file, line and column
    };

    TableError(Kind kind, const QString &message);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
