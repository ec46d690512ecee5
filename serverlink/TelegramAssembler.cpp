/*
 * Pairs raw link bytes into two-byte telegrams across reads and carries an odd last byte over to
 * the next add. streamDry starts that byte's wait clock, and add drops the byte once the wait
 * exceeds the limit.
 */
#include "serverlink/TelegramAssembler.h"

std::optional<TelegramAssembler::DroppedByte>
TelegramAssembler::add(QByteArrayView bytes, Clock::time_point now, std::vector<Telegram> &telegrams)
{
    std::optional<DroppedByte> dropped;
    if (bytes.isEmpty())
        return dropped;
    // Dry at t and the next bytes at t+1500 ms: the held byte is dropped with waited 1500 ms, and
    // the first new byte starts a telegram.
    if (m_held && m_waitingSince && now - *m_waitingSince > kLoneByteLimit) {
        dropped = DroppedByte{*m_held,
                              std::chrono::duration_cast<std::chrono::milliseconds>(now - *m_waitingSince)};
        m_held.reset();
    }
    m_waitingSince.reset();
    qsizetype at = 0;
    if (m_held) {
        telegrams.push_back(Telegram{*m_held, std::uint8_t(bytes[0])});
        m_held.reset();
        at = 1;
    }
    for (; at + 1 < bytes.size(); at += 2)
        telegrams.push_back(Telegram{std::uint8_t(bytes[at]), std::uint8_t(bytes[at + 1])});
    if (at < bytes.size())
        m_held = std::uint8_t(bytes[at]);
    return dropped;
}

void TelegramAssembler::streamDry(Clock::time_point now)
{
    if (m_held && !m_waitingSince)
        m_waitingSince = now;
}

void TelegramAssembler::reset()
{
    m_held.reset();
    m_waitingSince.reset();
}
