#pragma once

#include <QMetaType>
#include <QString>

// The stored types of a client table, named after what the data-packet files call them.
// Text is single-byte text of bounded width (the project's text(n)); Memo is unbounded text.
enum class FieldType
{
    Text,         // "string"
    WideText,     // "string.uni"
    Memo,         // "bin.hex" SUBTYPE="Text"
    WideMemo,     // "bin.hex" SUBTYPE="WideText"
    Int8,         // "i1"
    UInt8,        // "ui1"
    Int16,        // "i2"
    UInt16,       // "ui2"
    Int32,        // "i4"
    UInt32,       // "ui4"
    Int64,        // "i8"
    AutoInc,      // "i4" SUBTYPE="Autoinc"
    Boolean,      // "boolean"
    Float,        // "r8"
    Currency,     // "r8" SUBTYPE="Money"
    Bcd,          // "fixed"
    FmtBcd,       // "fixedFMT"
    Date,         // "date"
    Time,         // "time"
    DateTime,     // "dateTime"
    SqlTimeStamp, // "SQLdateTime"
    Blob,         // "bin.hex" SUBTYPE="Binary" (or no subtype)
    Graphic,      // "bin.hex" SUBTYPE="Graphics"
    TypedBinary   // "bin.hex" SUBTYPE="TypedBinary"
};

namespace FieldTypes {

// The QVariant type a value of this field type is held in (QString, int, qlonglong, bool, double,
// QDate, QTime, QDateTime or QByteArray).
QMetaType valueType(FieldType type);
bool isText(FieldType type);    // Text, WideText, Memo, WideMemo
bool isInteger(FieldType type); // every integer size and AutoInc
bool isNumber(FieldType type);  // integers, Float, Currency, Bcd, FmtBcd
bool isBlob(FieldType type);    // Blob, Graphic, TypedBinary
// A readable name for messages and for the "show" tool ("text", "int32", "memo", ...).
QString name(FieldType type);

} // namespace FieldTypes
