#pragma once

#include "tables/FieldType.h"

#include <QString>

// A stored field: one column of a table and of its data-packet file.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;          // text: the width that bounds what the column holds; blobs: a size hint
    int decimals = 0;      // Bcd and FmtBcd: digits after the point
    bool required = false; // a post with this column empty is refused
    bool readOnly = false;
};
