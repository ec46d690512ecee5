/*
 * Parses an integer by hand, one character at a time, accumulating in 64 bits so that int overflow
 * is caught before it can happen.
 */
#include "platform/core/Convert.h"

#include <limits>

using namespace Qt::StringLiterals;

int StrToInt(const QString &text)
{
    const auto invalid = [&text] { return ConvertError(u"'%1' is not a valid integer value"_s.arg(text)); };
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Throws when nothing follows the blanks, sign or prefix, as in "", " -" or "$".
    if (i == text.size())
        throw invalid();
    // A negative value may reach one more than INT_MAX, so "-2147483648" fits while "2147483648"
    // throws.
    const qint64 limit =
        negative ? qint64(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            throw invalid();
        value = value * base + d;
        if (value > limit)
            throw invalid();
    }
    // Negation happens last and inside 64 bits, so the most negative int converts without
    // overflow.
    return int(negative ? -value : value);
}
