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
    text.replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s);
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
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace FieldFormat
