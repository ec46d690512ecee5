/*
 * convert turns any QVariant into the value type of a field type, or into a null QVariant, and
 * throws a TypeMismatch TableError when it cannot. compare orders two values of one field type,
 * with nulls lowest. It reads their storage directly, so both values must already hold the field's
 * value type, as convert's results do. toDisplayText formats a value by the type it holds, and
 * convert also uses it to turn non-text values into text.
 */
#include "tables/FieldValues.h"

#include "tables/TableError.h"

#include <QDateTime>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// With the value "abc", type Int8 and field "Qty", the message reads: 'abc' is not a valid int8
// value for field 'Qty'.
[[noreturn]] void mismatch(const QVariant &value, FieldType type, const QString &fieldName)
{
    throw TableError(TableError::Kind::TypeMismatch,
                     u"'%1' is not a valid %2 value for field '%3'"_s.arg(value.toString(),
                                                                          FieldTypes::name(type), fieldName));
}

// Int32, AutoInc and every type not listed get the int range. Int64 gets its full range, so only a
// failed parse rejects an Int64 value.
std::pair<qlonglong, qlonglong> integerRange(FieldType type)
{
    switch (type) {
    case FieldType::Int8:
        return {-128, 127};
    case FieldType::UInt8:
        return {0, 255};
    case FieldType::Int16:
        return {-32768, 32767};
    case FieldType::UInt16:
        return {0, 65535};
    case FieldType::UInt32:
        return {0, 4294967295LL};
    case FieldType::Int64:
        return {std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max()};
    default:
        return {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    }
}

// Reads the raw storage: an Int variant as int and any other variant as qlonglong, so callers pass
// only Int or LongLong values.
qlonglong integerOf(const QVariant &v)
{
    return v.metaType().id() == QMetaType::Int ? *static_cast<const int *>(v.constData())
                                               : *static_cast<const qlonglong *>(v.constData());
}

// Needs only operator<, which QDate, QTime and QDateTime provide, and always yields -1, 0 or 1.
template <typename T> int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Spaces around the text are trimmed, then the ISO form yyyy-MM-dd is tried before the compact
// form yyyyMMdd.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(t, u"yyyyMMdd"_s);
    return date;
}

// Trimmed text is tried first with milliseconds, as written with HH:mm:ss.zzz, and then in plain
// ISO form.
QTime parseTime(const QString &text)
{
    const QString t = text.trimmed();
    QTime time = QTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(t, Qt::ISODate);
    return time;
}

} // namespace

namespace FieldValues {

QVariant convert(const QVariant &value, FieldType type, const QString &fieldName)
{
    // The common cases first, as the general path below would treat them: a whole number kept as a
    // 32-bit field, a text as a text field.
    const int source = value.metaType().id();
    if ((source == QMetaType::Int && (type == FieldType::Int32 || type == FieldType::AutoInc)) ||
        (source == QMetaType::QString && type == FieldType::Text))
        return value;
    // Anything else that is invalid or null becomes the null QVariant, which callers take as a
    // cleared cell.
    if (!value.isValid() || value.isNull())
        return {};
    const QMetaType target = FieldTypes::valueType(type);
    if (FieldTypes::isText(type)) {
        if (source == QMetaType::QString)
            return value;
        // Passing Text rather than the blob type makes a QByteArray come out as UTF-8 text, not
        // base64.
        return toDisplayText(value, FieldType::Text);
    }
    if (FieldTypes::isInteger(type)) {
        qlonglong n = 0;
        bool ok = true;
        // Texts are trimmed and parsed, doubles are rounded (2.5 becomes 3) and Booleans become 1
        // or 0; every result then passes the range check below.
        if (source == QMetaType::QString)
            n = value.toString().trimmed().toLongLong(&ok);
        else if (source == QMetaType::Double || source == QMetaType::Float)
            n = qRound64(value.toDouble());
        else if (source == QMetaType::Bool)
            n = value.toBool() ? 1 : 0;
        else if (source == QMetaType::Int || source == QMetaType::LongLong)
            n = integerOf(value);
        else
            n = value.toLongLong(&ok);
        const auto [low, high] = integerRange(type);
        // Storing 300 in a UInt8 field (range 0 to 255), -1 in a UInt32 field, or "12a" anywhere
        // here throws a TypeMismatch.
        if (!ok || n < low || n > high)
            mismatch(value, type, fieldName);
        // The types held as int return an int, so a UInt32 value of 4000000000 stays a qlonglong.
        return target.id() == QMetaType::Int ? QVariant(int(n)) : QVariant(n);
    }
    switch (type) {
    case FieldType::Boolean: {
        if (source == QMetaType::Bool)
            return value;
        // Only true or false are accepted as text, so the text "1" throws; numbers below count as
        // true when they are not zero.
        if (source == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
                return false;
            mismatch(value, type, fieldName);
        }
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok)
            mismatch(value, type, fieldName);
        return n != 0;
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::FmtBcd: {
        bool ok = false;
        const double d =
            source == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            mismatch(value, type, fieldName);
        return d;
    }
    case FieldType::Date: {
        QDate date;
        // A QDateTime gives up its time part. A source that is not a date, date-time or text
        // leaves the date invalid, and the conversion throws.
        if (source == QMetaType::QDate)
            return value;
        if (source == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (source == QMetaType::QString)
            date = parseDate(value.toString());
        if (!date.isValid())
            mismatch(value, type, fieldName);
        return date;
    }
    case FieldType::Time: {
        QTime time;
        // A QDateTime gives up its date part. Any source other than a time, date-time or text
        // throws.
        if (source == QMetaType::QTime)
            return value;
        if (source == QMetaType::QDateTime)
            time = value.toDateTime().time();
        else if (source == QMetaType::QString)
            time = parseTime(value.toString());
        if (!time.isValid())
            mismatch(value, type, fieldName);
        return time;
    }
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp: {
        QDateTime stamp;
        if (source == QMetaType::QDateTime)
            stamp = value.toDateTime();
        else if (source == QMetaType::QDate)
            stamp = value.toDate().startOfDay(Qt::UTC);
        else if (source == QMetaType::QString)
            stamp = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (!stamp.isValid())
            mismatch(value, type, fieldName);
        // Stamps carry no zone in the files; UTC keeps every wall-clock time representable.
        return QDateTime(stamp.date(), stamp.time(), Qt::UTC);
    }
    default:
        break;
    }
    // Only blob types reach this point: byte arrays are kept as they are, texts become their UTF-8
    // bytes, and anything else throws.
    if (source == QMetaType::QByteArray)
        return value;
    if (source == QMetaType::QString)
        return value.toString().toUtf8();
    mismatch(value, type, fieldName);
}

// Two nulls are equal and a null sorts before any value, so a null against 5 gives -1. Both values
// must already hold the type's value type.
int compare(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    const bool aNull = !a.isValid();
    const bool bNull = !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    switch (type) {
    case FieldType::Text:
    case FieldType::WideText:
    case FieldType::Memo:
    case FieldType::WideMemo: {
        const int c =
            QString::compare(textOf(a), textOf(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // QString::compare may return any negative or positive number, so its result is narrowed
        // to -1, 0 or 1.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Boolean:
        // A false value sorts before a true one.
        return order(*static_cast<const bool *>(a.constData()), *static_cast<const bool *>(b.constData()));
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return order(*static_cast<const double *>(a.constData()),
                     *static_cast<const double *>(b.constData()));
    case FieldType::Date:
        return order(*static_cast<const QDate *>(a.constData()), *static_cast<const QDate *>(b.constData()));
    case FieldType::Time:
        return order(*static_cast<const QTime *>(a.constData()), *static_cast<const QTime *>(b.constData()));
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
        return order(*static_cast<const QDateTime *>(a.constData()),
                     *static_cast<const QDateTime *>(b.constData()));
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::TypedBinary: {
        // Blobs are compared byte by byte, and the result is narrowed to -1, 0 or 1.
        const int c = static_cast<const QByteArray *>(a.constData())
                          ->compare(*static_cast<const QByteArray *>(b.constData()));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
        // The integer types land here. Each side is widened on its own, so an int and a qlonglong
        // compare correctly.
        return order(integerOf(a), integerOf(b));
    }
}

// The type the value holds chooses the format; the field type only decides whether a byte array
// shows as base64 or as UTF-8.
QString toDisplayText(const QVariant &value, FieldType type)
{
    if (!value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    // As QVariant::toString writes them, without its conversion look-up: lists show many numbers.
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(integerOf(value));
    case QMetaType::Bool:
        // Because convert matches true and false without regard to case, this text converts back
        // to the same Boolean.
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
        // The shortest form that reads back exactly, so 0.1 shows as "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        // Milliseconds are dropped, so a time shown and then parsed back keeps only whole seconds.
        return value.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case QMetaType::QByteArray:
        // Blobs show as base64, so binary content stays readable; other byte arrays are decoded as
        // UTF-8.
        return FieldTypes::isBlob(type) ? QString::fromLatin1(value.toByteArray().toBase64())
                                        : QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace FieldValues
