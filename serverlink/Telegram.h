#pragma once

#include <QByteArray>

#include <cstdint>

// One bus telegram as the server writes it on the link: two bytes without framing, the bus
// address first, then the function code in the high four bits and the group in the low four.
struct Telegram
{
    std::uint8_t address = 0;
    std::uint8_t functionAndGroup = 0;

    // The telegram of a group (0..15), an address (0..255) and a function code (0..15); larger
    // values keep only the bits that fit.
    static constexpr Telegram of(int group, int address, int function)
    {
        return {std::uint8_t(address & 0xFF), std::uint8_t(((function & 0x0F) << 4) | (group & 0x0F))};
    }

    constexpr int group() const { return functionAndGroup & 0x0F; }
    constexpr int function() const { return functionAndGroup >> 4; }

    QByteArray bytes() const
    {
        const char raw[] = {char(address), char(functionAndGroup)};
        return QByteArray(raw, sizeof raw);
    }

    friend constexpr bool operator==(const Telegram &, const Telegram &) = default;
};
