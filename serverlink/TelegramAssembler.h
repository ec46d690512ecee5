#pragma once

#include "serverlink/Telegram.h"

#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Pairs the bytes of the telegram stream into telegrams. The stream has no framing: one stray byte
// would pair every later byte with the wrong partner, and two ordinary telegrams read one byte off
// can form the power-off telegram. A server writes both bytes of a telegram together, so a first
// byte that has waited for its partner longer than kLoneByteLimit is dropped, and the next byte
// starts a new telegram. The wait counts from the moment the stream ran dry (streamDry()): a
// partner already waiting in the link while the reader was busy never makes its first byte late.
// The time is the caller's, so that tests choose it.
class TelegramAssembler
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLoneByteLimit{1000};

    struct DroppedByte
    {
        std::uint8_t value = 0;
        std::chrono::milliseconds waited{0};
    };

    // Pairs bytes that arrived at now and appends each telegram they complete to telegrams. Returns
    // the lone byte that was dropped before them, if any.
    std::optional<DroppedByte> add(QByteArrayView bytes, Clock::time_point now,
                                   std::vector<Telegram> &telegrams);
    // No further byte is at hand at now: a first byte held now waits for its partner from now on.
    void streamDry(Clock::time_point now);
    // A first byte waits for its partner.
    bool holdsByte() const { return m_held.has_value(); }
    // A new link: nothing is held.
    void reset();

private:
    std::optional<std::uint8_t> m_held;
    std::optional<Clock::time_point> m_waitingSince;
};
