/*
 * Maps each FieldType to the fieldtype and SUBTYPE values of a FIELD element, and maps those
 * values back. kTypes holds one row per enum value, at that value's index, so of() is a direct
 * lookup. read() scans every row with a matching fieldtype, returns the first one whose subtype
 * matches, and otherwise falls back to one of those rows.
 */
#include "tables/datapacket/PacketFieldTypes.h"

#include <QString>

#include <array>

namespace PacketFieldTypes {
namespace {

// In the order of FieldType, so that a type's row is found by its value.
constexpr std::array<PacketFieldType, 24> kTypes{{
    {FieldType::Text, "string", {}},
    {FieldType::WideText, "string.uni", {}},
    {FieldType::Memo, "bin.hex", "Text"},
    {FieldType::WideMemo, "bin.hex", "WideText"},
    {FieldType::Int8, "i1", {}},
    {FieldType::UInt8, "ui1", {}},
    {FieldType::Int16, "i2", {}},
    {FieldType::UInt16, "ui2", {}},
    {FieldType::Int32, "i4", {}, true},
    {FieldType::UInt32, "ui4", {}},
    {FieldType::Int64, "i8", {}},
    {FieldType::AutoInc, "i4", "Autoinc", false, true},
    {FieldType::Boolean, "boolean", {}},
    {FieldType::Float, "r8", {}, true},
    {FieldType::Currency, "r8", "Money"},
    {FieldType::Bcd, "fixed", {}},
    {FieldType::FmtBcd, "fixedFMT", {}},
    {FieldType::Date, "date", {}},
    {FieldType::Time, "time", {}},
    {FieldType::DateTime, "dateTime", {}},
    {FieldType::SqlTimeStamp, "SQLdateTime", {}},
    {FieldType::Blob, "bin.hex", "Binary", true},
    {FieldType::Graphic, "bin.hex", "Graphics"},
    {FieldType::TypedBinary, "bin.hex", "TypedBinary"},
}};

// Fails the build if a row is out of the enum's order, which of() relies on.
static_assert([] {
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (std::size_t(kTypes[i].type) != i)
            return false;
    }
    return true;
}());

bool names(const PacketFieldType &row, std::string_view subtype)
{
    if (row.subtype.empty())
        return false;
    // Case-insensitive comparison, done through QString.
    if (row.subtypeAnyCase)
        return QString::fromUtf8(subtype.data(), qsizetype(subtype.size()))
                   .compare(QLatin1StringView(row.subtype.data(), qsizetype(row.subtype.size())),
                            Qt::CaseInsensitive) == 0;
    return row.subtype == subtype;
}

} // namespace

std::span<const PacketFieldType> all()
{
    return kTypes;
}

const PacketFieldType &of(FieldType type)
{
    return kTypes[std::size_t(type)];
}

std::optional<FieldType> read(std::string_view fieldType, std::string_view subtype)
{
    // A fieldtype of one row reads as that row whatever its SUBTYPE.
    const PacketFieldType *other = nullptr;
    for (const PacketFieldType &row : kTypes) {
        if (row.fieldType != fieldType)
            continue;
        if (names(row, subtype))
            return row.type;
        // The fallback is the first row with this fieldtype, unless a later row has
        // readsOtherSubtypes set, in which case that row takes over; if several have it set, the
        // last one wins.
        if (row.readsOtherSubtypes || !other)
            other = &row;
    }
    // An unknown fieldtype gives no type at all.
    if (!other)
        return std::nullopt;
    return other->type;
}

} // namespace PacketFieldTypes
