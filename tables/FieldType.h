#pragma once

#include <QMetaType>
#include <QString>

// The stored types of a client table; what a data-packet file calls each is in
// tables/datapacket/PacketFieldTypes.
// Text is single-byte text of bounded width (the project's text(n)); Memo is unbounded text.
enum class FieldType
{
    Text,
    WideText,
    Memo,
    WideMemo,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    AutoInc,
    Boolean,
    Float,
    Currency,
    Bcd,
    FmtBcd,
    Date,
    Time,
    DateTime,
    SqlTimeStamp,
    Blob,
    Graphic,
    TypedBinary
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
