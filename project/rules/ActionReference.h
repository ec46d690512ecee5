#pragma once

#include <QString>

#include <utility>

namespace rules {

// The text in an action record's ActionID that names the action's target: empty, a member's
// MemberID, a data word, a push-pulse, a pause, a relay timer or an empty button. Every form is
// recognised exactly and case-sensitively; which forms a table knows is up to its rule, since a form
// a table does not know is a member reference there.
class ActionReference
{
public:
    explicit ActionReference(QString text) : m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // "DATAW" or "MISCW": the target is the record's own DataGr/DataAd, shown as its DataName.
    bool isDataWord() const;
    // Begins with "PushPulse": handled like a data word by the input tables.
    bool isPushPulse() const;
    // "PAUZE", a unit digit, then the pause length.
    bool isPause() const;
    // "RELTIM", then the relay timer value.
    bool isRelayTimer() const;
    // A screen button that shows no member.
    bool isEmptyButton() const;

    // The number after the pause's unit digit; throws RuleError when it is missing or no integer.
    int pauseLength() const;
    // The pause's unit digit; throws RuleError when it is no integer.
    int pauseUnit() const;
    // The number after "RELTIM"; throws RuleError when it is missing or no integer.
    int timerValue() const;

    // A whole decimal number with an optional sign; throws RuleError for anything else.
    static int toInteger(const QString &text);

private:
    QString m_text;
};

} // namespace rules
