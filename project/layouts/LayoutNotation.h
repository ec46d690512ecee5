#pragma once

#include "platform/core/Error.h"
#include "project/layouts/TableLayout.h"

#include <QStringView>

// A layout text that does not follow the notation; the message names the offending item.
class LayoutNotationError : public Error
{
public:
    using Error::Error;
};

// The short notation the project table layouts are written in, read into definitions.
//
// Fields: comma-separated items "Name type [modifier...]". Types: text(n), text (width 20), int16,
// int32, Boolean, memo, date, time. A name ending in "first..last" stands for one field per number
// (Param1..16 is Param1 to Param16). Field objects also take the modifiers calc, display(n) and
// autoinc; stored fields take none.
// Indexes: comma-separated items "Name Field[;Field...] [desc] [nocase] [unique] [primary]".
namespace LayoutNotation {

QList<FieldDef> storedFields(QStringView text);
QList<FieldObjectDef> fieldObjects(QStringView text);
QList<IndexDef> indexes(QStringView text);

} // namespace LayoutNotation
