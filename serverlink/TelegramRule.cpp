/*
 * Compares a received telegram with the address, group and function texts of the shutdown
 * settings.
 */
#include "serverlink/TelegramRule.h"

#include "platform/core/Convert.h"

using namespace Qt::StringLiterals;

int TelegramRule::functionOffset(const QString &functionText)
{
    return functionText == u"Reset"_s ? kResetOffset : kSetOffset;
}

bool TelegramRule::matches(const QString &functionText, const QString &addressText, const QString &groupText,
                           const Telegram &telegram)
{
    const int offset = functionOffset(functionText);
    if (StrToInt(addressText) != telegram.address)
        return false;
    // Group 3 with Set: 3 + 0x30 = 0x33 must equal the second byte; the group text is converted
    // only after the address matched.
    return qint64(StrToInt(groupText)) + offset == telegram.functionAndGroup;
}
