/*
 * Tests a telegram against a rule given as text: the address must equal lsb, and the group plus
 * the offset for the rule's function must equal msb.
 */
#include "tray/TelegramRule.h"

#include "platform/Convert.h"

using namespace Qt::StringLiterals;

int TelegramRule::functionOffset(const QString &functionText)
{
    return functionText == u"Reset"_s ? kResetOffset : kSetOffset;
}

bool TelegramRule::matches(const QString &functionText, const QString &addressText, const QString &groupText,
                           std::uint8_t lsb, std::uint8_t msb)
{
    const int offset = functionOffset(functionText);
    if (StrToInt(addressText) != lsb)
        return false;
    return qint64(StrToInt(groupText)) + offset == msb;
}
