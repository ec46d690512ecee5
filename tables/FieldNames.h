#pragma once

#include <QStringView>

namespace FieldNames {

// Field and index names match without regard to case, and tables look them up for every record they
// compute. Case folding keeps a name's length, and ASCII letters fold to their lower case, so only a
// name with other characters needs Qt's full comparison.
inline bool same(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    return true;
}

} // namespace FieldNames
