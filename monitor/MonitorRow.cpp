#include "monitor/MonitorRow.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace monitor {

namespace {

QDateTime arrival(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

// A JSON string, quotes included: quotes, backslashes and control characters escaped.
QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20) {
            out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

QString MonitorRow::dateText() const
{
    return arrival(msecs).toString(u"yyyy-MM-dd"_s);
}

QString MonitorRow::timeText() const
{
    return arrival(msecs).toString(u"HH:mm:ss.zzz"_s);
}

QString MonitorRow::busAddressText() const
{
    return u"%1/%2"_s.arg(telegram.group()).arg(telegram.address);
}

QString MonitorRow::shownName() const
{
    return name.isNull() ? kUndefinedMember : name;
}

QString MonitorRow::functionText(const QStringList &functionTexts) const
{
    const int code = telegram.function();
    return code < functionTexts.size() ? functionTexts.at(code) : QString::number(code);
}

QString MonitorRow::textLine(const QStringList &functionTexts) const
{
    // Joined rather than filled in with arg(), so that a "%1" in a name stays as it is.
    return QString::number(nr).rightJustified(7) + u"  "_s + dateText() + u' ' + timeText() + u"  "_s +
           busAddressText().leftJustified(6) + u"  "_s + functionText(functionTexts).leftJustified(8) +
           u"  "_s + shownName();
}

QString MonitorRow::jsonLine(const QStringList &functionTexts) const
{
    // Written by hand so that the keys keep their order (QJsonObject sorts them).
    return u"{\"nr\":"_s + QString::number(nr) + u",\"date\":\""_s + dateText() + u"\",\"time\":\""_s +
           timeText() + u"\",\"group\":"_s + QString::number(telegram.group()) + u",\"address\":"_s +
           QString::number(telegram.address) + u",\"function\":"_s + QString::number(telegram.function()) +
           u",\"functionText\":"_s + jsonString(functionText(functionTexts)) + u",\"name\":"_s +
           (name.isNull() ? u"null"_s : jsonString(name)) + u'}';
}

} // namespace monitor
