/*
 * Classifies the ActionID text by exact or prefix matches and reads the numbers stored at fixed
 * offsets in the pause and relay timer forms, all parsed by the strict toInteger.
 */
#include "project/rules/ActionReference.h"

#include "project/rules/RuleError.h"

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// Characters 1 to 5 name a pause, character 6 is its unit digit and the length follows.
constexpr qsizetype kPauseUnitAt = 5;
// For example, in "PAUZE312" index 5 gives the unit "3" and the text from index 6 gives the length
// 12.
constexpr qsizetype kPauseLengthAt = 6;
// Characters 1 to 6 name a relay timer and its value follows.
constexpr qsizetype kTimerValueAt = 6;

} // namespace

bool ActionReference::isDataWord() const
{
    return m_text == u"DATAW" || m_text == u"MISCW";
}

bool ActionReference::isPushPulse() const
{
    return m_text.startsWith(u"PushPulse");
}

bool ActionReference::isPause() const
{
    return m_text.startsWith(u"PAUZE");
}

bool ActionReference::isRelayTimer() const
{
    return m_text.startsWith(u"RELTIM");
}

bool ActionReference::isEmptyButton() const
{
    return m_text == u"EmptyButton";
}

int ActionReference::pauseLength() const
{
    return toInteger(m_text.mid(kPauseLengthAt));
}

int ActionReference::pauseUnit() const
{
    return toInteger(m_text.mid(kPauseUnitAt, 1));
}

int ActionReference::timerValue() const
{
    return toInteger(m_text.mid(kTimerValueAt));
}

int ActionReference::toInteger(const QString &text)
{
    // The sign is stripped only for the digit check, and toInt still parses the whole text, so
    // "-7" gives -7 while "", "+", " 12" and "1.5" fail.
    const QStringView digits =
        text.startsWith(u'-') || text.startsWith(u'+') ? QStringView(text).mid(1) : QStringView(text);
    bool ok = !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    // toInt's own flag also rejects all-digit text beyond int's range, such as "99999999999",
    // which the digit loop alone would let through.
    const int value = ok ? text.toInt(&ok) : 0;
    if (!ok)
        throw RuleError(u"'%1' is not a valid integer value"_s.arg(text));
    return value;
}

} // namespace rules
