/*
 * Turns field values into text for nxproject, either as cells of a text table or as JSON values.
 * jsonValue maps the variant type of a field to a JSON type, and jsonText writes one such value
 * through QJsonDocument. appendJson and appendJsonString write null, booleans, integers and
 * strings straight into a growing string. Every other type goes through jsonValue and jsonText, so
 * both paths give the same text.
 */
#include "cli/FieldFormat.h"

#include "tables/Field.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace FieldFormat {

QString cellText(const Field &field)
{
    if (field.IsNull())
        return u"(null)"_s;
    QString text = field.AsString();
    // Escaping carriage returns, line feeds and tabs keeps each record on one line of the table.
    // Each escape counts as two characters toward the width.
    text.replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s);
    // A longer text keeps 37 characters plus "...", so a cut cell is exactly 40 characters wide.
    if (text.size() > kMaxCellWidth)
        text = text.left(kMaxCellWidth - 3) + u"..."_s;
    return text;
}

QJsonValue jsonValue(const Field &field)
{
    const QVariant value = field.Value();
    if (!value.isValid())
        return QJsonValue::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QDateTime:
        // Dates and times keep their milliseconds and get no time zone. Every type not listed here
        // is written as the field's AsString text.
        return value.toDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss.zzz"_s);
    default:
        return field.AsString();
    }
}

QString jsonText(const QJsonValue &value)
{
    // A document must be an array or an object, so one is made and unwrapped.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The compact array reads "[value]", so dropping its first and last byte leaves the value: the
    // array [true] gives true.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void appendJsonString(QString &out, QStringView text)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    const auto escape = [&](char16_t c) {
        out += u"\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += QChar(kHex[(c >> shift) & 0xF]);
    };
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'"':
            out += u"\\\"";
            continue;
        case u'\\':
            out += u"\\\\";
            continue;
        case u'\b':
            out += u"\\b";
            continue;
        case u'\f':
            out += u"\\f";
            continue;
        case u'\n':
            out += u"\\n";
            continue;
        case u'\r':
            out += u"\\r";
            continue;
        case u'\t':
            out += u"\\t";
            continue;
        default:
            break;
        }
        // Control characters below 0x20 that have no short escape above.
        if (c < 0x20) {
            escape(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.sliced(i, 2);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // Half a pair is no character: JSON writes its code unit.
            escape(c);
        } else {
            out += QChar(c);
        }
    }
    out += u'"';
}

void appendJson(QString &out, const Field &field)
{
    const QVariant value = field.Value();
    switch (value.metaType().id()) {
    // An invalid variant has UnknownType, which is the case in which jsonValue returns null.
    case QMetaType::UnknownType:
        out += u"null";
        return;
    case QMetaType::Bool:
        out += value.toBool() ? u"true" : u"false";
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QString::number(value.toLongLong());
        return;
    case QMetaType::QString:
        // The QString is read through constData, which points into the variant's own storage.
        appendJsonString(out, *static_cast<const QString *>(value.constData()));
        return;
    default:
        // Doubles, dates, times and every other type take the way through a JSON document, so
        // their text matches what jsonText gives.
        out += jsonText(jsonValue(field));
        return;
    }
}

} // namespace FieldFormat
