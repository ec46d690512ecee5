#pragma once

#include "tables/FieldType.h"

#include <optional>
#include <span>
#include <string_view>

// How a data-packet file names a field type: the FIELD's fieldtype and SUBTYPE attributes.
struct PacketFieldType
{
    FieldType type;
    std::string_view fieldType;
    std::string_view subtype;        // empty: the file writes no SUBTYPE
    bool readsOtherSubtypes = false; // read for any SUBTYPE that no other row of its fieldtype names
    bool subtypeAnyCase = false;     // the SUBTYPE is read without regard to case
};

// The one table of field types and their names in the file, which the reader and the writer share.
namespace PacketFieldTypes {

std::span<const PacketFieldType> all();
// The names the writer gives a field type.
const PacketFieldType &of(FieldType type);
// The field type a FIELD with these attributes holds; none for a fieldtype the table lacks.
std::optional<FieldType> read(std::string_view fieldType, std::string_view subtype);

} // namespace PacketFieldTypes
