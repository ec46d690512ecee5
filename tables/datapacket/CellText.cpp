/*
 * Turns the cell texts of a data packet into Booleans, dates and times, checking each fixed-width
 * field digit by digit before building the value. Numbers that are digits but out of range, such
 * as month 13, are left to the QDate and QTime constructors, which then give an invalid value that
 * callers test with isValid.
 */
#include "tables/datapacket/CellText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Reads count decimal digits starting at from, and returns -1 if the text ends early or any
// character is not 0 to 9, so a caller can test several fields with one sign check; for "ab07",
// from 2 and count 2, it returns 7.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
            return -1;
        n = n * 10 + (text[i].unicode() - u'0');
    }
    return n;
}

} // namespace

namespace CellText {

// ASCII text is compared as it is; any other goes the way of QString's case folding, which also folds
// a few letters outside ASCII to these.
std::optional<bool> parseBoolean(std::string_view text)
{
    const auto asciiEquals = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b;
               });
    };
    // The byte-wise compare is taken only when every byte is below 0x80; lowercase ASCII is raised
    // to upper case before the compare, so "True" and "fAlSe" both match.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        if (asciiEquals("TRUE"))
            return true;
        if (asciiEquals("FALSE"))
            return false;
        return std::nullopt;
    }
    // Non-ASCII input is decoded and compared by QString without regard to case.
    const QString value = textOf(text);
    if (value.compare(u"TRUE", Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"FALSE", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QDate parseDate(QStringView text)
{
    if (text.size() != 8)
        return {};
    const int y = digits(text, 0, 4), m = digits(text, 4, 2), d = digits(text, 6, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

QTime parseTime(QStringView text)
{
    if ((text.size() != 8 && text.size() != 11) || text[2] != u':' || text[5] != u':')
        return {};
    const int h = digits(text, 0, 2), m = digits(text, 3, 2), s = digits(text, 6, 2);
    const int ms = text.size() == 11 ? digits(text, 8, 3) : 0;
    return h < 0 || m < 0 || s < 0 || ms < 0 ? QTime() : QTime(h, m, s, ms);
}

} // namespace CellText
