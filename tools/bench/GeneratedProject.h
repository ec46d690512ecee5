// What the benchmarks' generated projects share, so that their figures speak of the same project.
#pragma once

#include <QString>

namespace GeneratedProject {

constexpr int kMembers = 10000;

// Member ids as a real project numbers them: the member's group, then its number in five digits.
inline QString memberId(int i)
{
    return QStringLiteral("%1%2").arg(i / 256 % 16).arg(i, 5, 10, QChar(u'0'));
}

} // namespace GeneratedProject
