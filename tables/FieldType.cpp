/*
 * Each FieldType maps to the QVariant type its values are held in and to a readable name. The
 * predicates sort the types into text, integer, number and blob groups, which FieldValues uses to
 * choose a conversion. Each switch lists every enumerator, so the trailing return is reached only
 * for a value outside the enum.
 */
#include "tables/FieldType.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace FieldTypes {

QMetaType valueType(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::WideText:
    case FieldType::Memo:
    case FieldType::WideMemo:
        return QMetaType::fromType<QString>();
    // All of these fit a 32-bit signed int, so a UInt16 value of 65535 is held as int.
    case FieldType::Int8:
    case FieldType::UInt8:
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32:
    case FieldType::AutoInc:
        return QMetaType::fromType<int>();
    // UInt32 needs qlonglong because its top value, 4294967295, is past int's maximum of
    // 2147483647.
    case FieldType::UInt32:
    case FieldType::Int64:
        return QMetaType::fromType<qlonglong>();
    case FieldType::Boolean:
        return QMetaType::fromType<bool>();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return QMetaType::fromType<double>();
    case FieldType::Date:
        return QMetaType::fromType<QDate>();
    case FieldType::Time:
        return QMetaType::fromType<QTime>();
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
        return QMetaType::fromType<QDateTime>();
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::TypedBinary:
        return QMetaType::fromType<QByteArray>();
    }
    // An invalid QMetaType results for a value outside the enum.
    return {};
}

// Memo and WideMemo count as text here too, so the text paths of conversion and comparison treat
// bounded and unbounded text alike.
bool isText(FieldType type)
{
    return type == FieldType::Text || type == FieldType::WideText || type == FieldType::Memo ||
           type == FieldType::WideMemo;
}

// Boolean is not an integer here, even though it is stored as 0 or 1, so FieldValues::convert
// accepts only true or false as its text.
bool isInteger(FieldType type)
{
    switch (type) {
    case FieldType::Int8:
    case FieldType::UInt8:
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32:
    case FieldType::UInt32:
    case FieldType::Int64:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

// Bcd and FmtBcd count as numbers although their values are held as double, like Float and
// Currency.
bool isNumber(FieldType type)
{
    return isInteger(type) || type == FieldType::Float || type == FieldType::Currency ||
           type == FieldType::Bcd || type == FieldType::FmtBcd;
}

bool isBlob(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Graphic || type == FieldType::TypedBinary;
}

// These names appear in TypeMismatch messages, for example "not a valid int8 value". Boolean is
// the only capitalised name, and SqlTimeStamp is shown as "timestamp".
QString name(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return u"text"_s;
    case FieldType::WideText:
        return u"widetext"_s;
    case FieldType::Memo:
        return u"memo"_s;
    case FieldType::WideMemo:
        return u"widememo"_s;
    case FieldType::Int8:
        return u"int8"_s;
    case FieldType::UInt8:
        return u"uint8"_s;
    case FieldType::Int16:
        return u"int16"_s;
    case FieldType::UInt16:
        return u"uint16"_s;
    case FieldType::Int32:
        return u"int32"_s;
    case FieldType::UInt32:
        return u"uint32"_s;
    case FieldType::Int64:
        return u"int64"_s;
    case FieldType::AutoInc:
        return u"autoinc"_s;
    case FieldType::Boolean:
        return u"Boolean"_s;
    case FieldType::Float:
        return u"float"_s;
    case FieldType::Currency:
        return u"currency"_s;
    case FieldType::Bcd:
        return u"bcd"_s;
    case FieldType::FmtBcd:
        return u"fmtbcd"_s;
    case FieldType::Date:
        return u"date"_s;
    case FieldType::Time:
        return u"time"_s;
    case FieldType::DateTime:
        return u"datetime"_s;
    case FieldType::SqlTimeStamp:
        return u"timestamp"_s;
    case FieldType::Blob:
        return u"blob"_s;
    case FieldType::Graphic:
        return u"graphic"_s;
    case FieldType::TypedBinary:
        return u"typedbinary"_s;
    }
    // An empty name is returned for a value outside the enum.
    return {};
}

} // namespace FieldTypes
