#pragma once

#include "serverlink/Telegram.h"

#include <QString>

// Decides whether a bus telegram is the one chosen to power this computer off, from the texts of
// the shutdown settings as they read when the telegram arrives.
class TelegramRule
{
public:
    static constexpr int kResetOffset = 0x10;
    static constexpr int kSetOffset = 0x30;

    // 0x10 for exactly "Reset"; any other text counts as "Set".
    static int functionOffset(const QString &functionText);

    // The address byte must equal the address text; the second byte must equal the group text
    // plus the function offset (added, not masked). Throws ConvertError when the address text is
    // not an integer, or the group text once the address matched.
    static bool matches(const QString &functionText, const QString &addressText, const QString &groupText,
                        const Telegram &telegram);
};
