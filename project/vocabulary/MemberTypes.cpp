/*
 * Translates member kinds through four fixed tables searched from the top, where the first
 * matching row wins. Each lookup returns a set empty or default value when no row matches.
 */
#include "project/vocabulary/MemberTypes.h"

#include <QList>

#include <array>

using namespace Qt::StringLiterals;

namespace MemberTypes {

namespace {

// One type code with its member type number; two codes may share a number, as 19 does.
struct TypeNumber
{
    const char16_t *code;
    int number;
};

// Old-generation types are matched on the bare prefix of their version identifiers ("ulm" of
// "ulm_160", the single letter of "J_1.14").
constexpr std::array<TypeNumber, 33> kTypeNumbers{{
    {u"KWM", 1},
    {u"LXA1C", 2},
    {u"ZOQ", 3},
    {u"Ghost", 4},
    {u"MVZ", 5},
    {u"BOS", 6},
    {u"HAQ", 7},
    {u"WUR", 8},
    {u"YAB", 9},
    {u"TUQ", 10},
    {u"FOT", 11},
    {u"CUN", 12},
    {u"DAW", 13},
    {u"EKO", 14},
    {u"TEW", 15},
    {u"NEK", 16},
    {u"VOY", 17},
    {u"PXL", 18},
    // A member added to a module rather than a module of its own.
    {u"Toegevoegd aan module", 19},
    {u"Rovu", 19},
    {u"Lamelle", 20},
    {u"QP5B5V", 21},
    {u"SIH", 22},
    {u"UVE35", 23},
    {u"UX3R", 24},
    {u"ZETH", 25},
    {u"TewoP", 26},
    {u"JEW", 27},
    {u"CH7", 28},
    {u"ulm", 219},
    {u"gz", 222},
    {u"yv", 223},
    {u"J", 228},
}};

// A factory address and the type code of the module that answers there.
struct FactoryType
{
    int address;
    const char16_t *code;
};

// Addresses 46 and 47 both give QP5B5V, so this table cannot be inverted one-to-one.
constexpr std::array<FactoryType, 16> kFactoryTypes{{
    {2, u"ZOQ"},
    {3, u"MVZ"},
    {4, u"BOS"},
    {5, u"HAQ"},
    {6, u"WUR"},
    {7, u"YAB"},
    {9, u"FOT"},
    {11, u"DAW"},
    {13, u"TUQ"},
    {14, u"CH7"},
    {15, u"TEW"},
    {35, u"NEK"},
    {46, u"QP5B5V"},
    {47, u"QP5B5V"},
    {48, u"SIH"},
    {49, u"UVE35"},
}};

// An inclusive range of version numbers owned by one type code.
struct VersionBlock
{
    int first;
    int last;
    const char16_t *code;
};

// The ranges skip 121..150, and nothing lies above 210, so typeCodeOfVersion returns empty for
// those numbers.
constexpr std::array<VersionBlock, 18> kVersionBlocks{{
    {1, 10, u"KWM"},
    {11, 20, u"LXA1C"},
    {21, 30, u"ZOQ"},
    {31, 40, u"MVZ"},
    {41, 50, u"TUQ"},
    {51, 60, u"HAQ"},
    {61, 70, u"WUR"},
    {71, 80, u"YAB"},
    {81, 90, u"CUN"},
    {91, 100, u"FOT"},
    {101, 110, u"CH7"},
    {111, 120, u"DAW"},
    {151, 160, u"TEW"},
    {161, 170, u"SIH"},
    {171, 180, u"NEK"},
    {181, 190, u"UVE35"},
    {191, 200, u"VOY"},
    {201, 210, u"PXL"},
}};

// A dimmer member's address and the name it is given.
struct DimMember
{
    int address;
    const char16_t *name;
};

// The rows are in the order dimMemberAddresses returns them: 219..229, then 254.
constexpr std::array<DimMember, 12> kDimMembers{{
    {219, u"GroepsReset Dim"},
    {220, u"Stop Dim"},
    {221, u"Sfeer1 Dim"},
    {222, u"Sfeer2 Dim"},
    {223, u"Sfeer3 Dim"},
    {224, u"Sfeer4 Dim"},
    {225, u"Sfeer5 Dim"},
    {226, u"Sfeer6 Dim"},
    {227, u"Sfeer7 Dim"},
    {228, u"Sfeer8 Dim"},
    {229, u"Record Sfeer Dim"},
    {254, u"Groepssturing Dim"},
}};

// An optional single sign followed by at least one ASCII digit. "", "-" and "+7x" are refused,
// while "+12" and "-3" pass.
bool isWholeNumber(QStringView text)
{
    const QStringView digits = text.startsWith(u'-') || text.startsWith(u'+') ? text.mid(1) : text;
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

// Matching is exact and case-sensitive: "haq" gives 300, not the number of "HAQ".
int memberTypeNumber(QStringView typeCode)
{
    for (const TypeNumber &row : kTypeNumbers) {
        if (typeCode == QStringView(row.code))
            return row.number;
    }
    return kUnknownMemberType;
}

// Only the first underscore counts: "HAQ_57" gives 57, "J_1.14" gives 0 because "1.14" has a full
// stop, and "ulm_" gives 0 for an empty rest.
int versionNumber(QStringView versionIdentifier)
{
    const qsizetype underscore = versionIdentifier.indexOf(u'_');
    if (underscore < 0)
        return 0;
    const QStringView number = versionIdentifier.mid(underscore + 1);
    bool ok = isWholeNumber(number);
    // toInt still sets ok false on overflow, so all-digit text beyond int's range, such as
    // "X_99999999999", also yields 0.
    const int value = ok ? number.toInt(&ok) : 0;
    return ok ? value : 0;
}

QString factoryTypeCode(int factoryAddress)
{
    for (const FactoryType &row : kFactoryTypes) {
        if (row.address == factoryAddress)
            return QString::fromUtf16(row.code);
    }
    return {};
}

// A number inside a block gives its code, e.g. 57 falls in 51..60 and gives "HAQ". Numbers 0, 125
// or 211 give an empty string.
QString typeCodeOfVersion(int versionNumber)
{
    for (const VersionBlock &block : kVersionBlocks) {
        if (versionNumber >= block.first && versionNumber <= block.last)
            return QString::fromUtf16(block.code);
    }
    return {};
}

QString dimMemberName(int address)
{
    for (const DimMember &row : kDimMembers) {
        if (row.address == address)
            return QString::fromUtf16(row.name);
    }
    return {};
}

// Built anew on each call from the table order.
QList<int> dimMemberAddresses()
{
    QList<int> addresses;
    for (const DimMember &row : kDimMembers)
        addresses.append(row.address);
    return addresses;
}

} // namespace MemberTypes
