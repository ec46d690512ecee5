#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <charconv>
#include <optional>
#include <string_view>

// The texts of a data packet's cells as the parser meets them (UTF-8, not yet QString) and the values
// they stand for, in the forms Delphi writes them.
namespace CellText {

inline std::string_view viewOf(const char *text)
{
    return std::string_view(text);
}

inline QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A whole number with optional blanks around it and an optional sign, as the old platform read them.
template <typename T> bool parseInteger(std::string_view text, T &value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// TRUE or FALSE in any case.
std::optional<bool> parseBoolean(std::string_view text);

// YYYYMMDD
QDate parseDate(QStringView text);

// HH:MM:SS followed by three digits of milliseconds (or nothing)
QTime parseTime(QStringView text);

} // namespace CellText
