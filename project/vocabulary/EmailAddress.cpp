/*
 * Checks an address by position: the first "@" splits local part from domain, then lengths and the
 * domain's first full stop are tested before any character.
 */
#include "project/vocabulary/EmailAddress.h"

namespace EmailAddress {

namespace {

constexpr qsizetype kShortestDomain = 5;
// Characters the domain needs after its first full stop.
constexpr qsizetype kShortestTopLevel = 2;

bool isMailCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'.' || c == u'_';
}

} // namespace

bool isMailTextValid(QStringView text)
{
    for (const QChar c : text) {
        if (!isMailCharacter(c))
            return false;
    }
    return true;
}

bool isValid(QStringView address)
{
    // Only the first "@" splits the address; a second one lands in the domain and fails the
    // character check.
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return false;
    const QStringView local = address.left(at);
    const QStringView domain = address.mid(at + 1);
    if (local.isEmpty() || domain.size() < kShortestDomain)
        return false;
    const qsizetype dot = domain.indexOf(u'.');
    // The dot needs at least two characters after it. For "ab.cd" the dot is at 2 and 3 > 5 − 2 is
    // false, so it passes. For "abc.d" the dot is at 3 and 4 > 3, so it is refused.
    if (dot < 0 || dot + 1 > domain.size() - kShortestTopLevel)
        return false;
    return isMailTextValid(local) && isMailTextValid(domain);
}

} // namespace EmailAddress
