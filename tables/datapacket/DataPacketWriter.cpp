/*
 * Builds a whole data packet as one byte array: the declaration, a METADATA part with one FIELD
 * element per column and the packet parameters as attributes of PARAMS, then a ROWDATA part with a
 * ROW element for each row slot that is not deleted. Every name and text value is checked first,
 * and a problem is thrown as a TableError of kind FileError through refuse. The asciiOnly flag
 * decides how non-ASCII characters are written. writeFile builds the bytes first, then writes them
 * through QSaveFile, flushing before the commit.
 */
#include "tables/datapacket/DataPacketWriter.h"

#include "tables/TableError.h"
#include "tables/datapacket/PacketFieldTypes.h"

#include <QDateTime>
#include <QSaveFile>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// Every refusal is a FileError whose message reads "Cannot write <what>: <why>". The what part
// names the field or the parameter.
[[noreturn]] void refuse(const QString &what, const QString &why)
{
    throw TableError(TableError::Kind::FileError, u"Cannot write %1: %2"_s.arg(what, why));
}

// Why a packet cannot carry the text, or empty when it can: a NUL ends a value for XML parsers, and half
// a surrogate pair is no character.
QString uncarryable(QStringView text)
{
    // A valid high-low pair is stepped over as one character. A low surrogate on its own, or a
    // high one with no low one after it (say at the very end), falls through to the isSurrogate
    // test and is refused.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return u"it holds the character U+0000, which a data packet cannot carry"_s;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return u"it holds half of a surrogate pair, which is no character"_s;
    }
    return {};
}

void checkText(QStringView text, const QString &what)
{
    if (const QString why = uncarryable(text); !why.isEmpty())
        refuse(what, why);
}

void appendNumber(QByteArray &out, qlonglong n)
{
    out.append(QByteArray::number(n));
}

// A three-digit (at least) decimal character reference, as Delphi writes them: &#013;
void appendReference(QByteArray &out, char32_t code)
{
    out.append("&#");
    // Codes below 100 are padded to three digits. For 13 the digits are "13", one '0' is added,
    // and the result is &#013;. The code 128512 is written &#128512; with no padding.
    const QByteArray digits = QByteArray::number(quint32(code));
    if (digits.size() < 3)
        out.append(3 - digits.size(), '0');
    out.append(digits);
    out.append(';');
}

// The XML special characters become named entities and a backslash becomes &#092;. Controls below
// U+0020 become references, so a tab becomes &#009;. Other ASCII stays as it is. Anything from
// U+0080 up becomes a reference when asciiOnly is set, else its UTF-8 bytes.
void appendEscaped(QByteArray &out, QStringView text, bool asciiOnly)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            out.append("&amp;");
            continue;
        case u'\'':
            out.append("&apos;");
            continue;
        case u'"':
            out.append("&quot;");
            continue;
        case u'<':
            out.append("&lt;");
            continue;
        case u'>':
            out.append("&gt;");
            continue;
        case u'\\':
            out.append("&#092;");
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            appendReference(out, c);
        } else if (c < 0x80) {
            out.append(char(c));
        } else {
            char32_t code = c;
            qsizetype units = 1;
            // A surrogate pair is joined into one code point, so U+1F600 becomes the single
            // reference &#128512; rather than two.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
                units = 2;
            }
            if (asciiOnly)
                appendReference(out, code);
            else
                out.append(text.mid(i, units).toUtf8());
            // Together with the loop's ++i, this steps over the low surrogate just used.
            i += units - 1;
        }
    }
}

void appendTwo(QByteArray &out, int n)
{
    // n must lie in 0 to 99; 7 is written as "07".
    out.append(char('0' + n / 10));
    out.append(char('0' + n % 10));
}

void appendDate(QByteArray &out, QDate date)
{
    const int y = date.year();
    // The year is written as four digits: 987 gives "09" then "87", so "0987". checkYear runs
    // before this and keeps the year within 1 to 9999, so both halves fit appendTwo.
    appendTwo(out, y / 100);
    appendTwo(out, y % 100);
    appendTwo(out, date.month());
    appendTwo(out, date.day());
}

void appendTime(QByteArray &out, QTime time)
{
    appendTwo(out, time.hour());
    out.append(':');
    appendTwo(out, time.minute());
    out.append(':');
    appendTwo(out, time.second());
    const int ms = time.msec();
    // Milliseconds follow the seconds as three digits with no separator, so 9:05:03.045 is written
    // 09:05:03045.
    out.append(char('0' + ms / 100));
    appendTwo(out, ms % 100);
}

// Delphi writes 16 significant digits (97698.60000000001, 90.15748031496059, 8.5); a 17th is added only
// where 16 would not read back as the same number. Exponents as Delphi writes them: 1E16, 1E-5.
QByteArray formatFloat(double value)
{
    QByteArray text = QByteArray::number(value, 'g', 16);
    // A value that 16 digits cannot carry exactly is written with 17, which is enough for any
    // double to read back unchanged.
    if (text.toDouble() != value)
        text = QByteArray::number(value, 'g', 17);
    const qsizetype e = text.indexOf('e');
    if (e < 0)
        return text;
    // The exponent drops a '+' sign and its leading zeros, so "1e+16" becomes 1E16 and "1e-05"
    // becomes 1E-5. At least one digit is kept.
    QByteArray exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith('-');
    exponent = exponent.mid(exponent.startsWith('-') || exponent.startsWith('+') ? 1 : 0);
    while (exponent.size() > 1 && exponent.startsWith('0'))
        exponent.remove(0, 1);
    return text.left(e) + (negative ? "E-" : "E") + exponent;
}

// Years that the YYYYMMDD form can hold and a reader accepts.
void checkYear(QDate date, const FieldDef &column)
{
    if (date.year() < 1 || date.year() > 9999)
        refuse(u"field '%1'"_s.arg(column.name),
               u"the date %1 lies outside the years 1 to 9999"_s.arg(date.toString(Qt::ISODate)));
}

// The value of a text column, read where the packet keeps it.
void appendText(QByteArray &out, QStringView text, const FieldDef &column, bool asciiOnly)
{
    if (const QString why = uncarryable(text); !why.isEmpty())
        refuse(u"field '%1'"_s.arg(column.name), why);
    appendEscaped(out, text, asciiOnly);
}

// The value of any other column.
void appendValue(QByteArray &out, const QVariant &value, const FieldDef &column)
{
    // Booleans are written TRUE or FALSE. Bcd columns are fixed-point with the column's decimals,
    // so 12.5 with 2 decimals is 12.50. Binary columns are Base64, and any type not named here is
    // written as an integer.
    switch (column.type) {
    case FieldType::Boolean:
        out.append(value.toBool() ? "TRUE" : "FALSE");
        return;
    case FieldType::Float:
    case FieldType::Currency:
        out.append(formatFloat(value.toDouble()));
        return;
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        out.append(QByteArray::number(value.toDouble(), 'f', column.decimals));
        return;
    case FieldType::Date:
        checkYear(value.toDate(), column);
        appendDate(out, value.toDate());
        return;
    case FieldType::Time:
        appendTime(out, value.toTime());
        return;
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp: {
        const QDateTime stamp = value.toDateTime();
        checkYear(stamp.date(), column);
        appendDate(out, stamp.date());
        // Delphi leaves the time out at exactly midnight.
        if (stamp.time() != QTime(0, 0)) {
            out.append('T');
            appendTime(out, stamp.time());
        }
        return;
    }
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::TypedBinary:
        out.append(value.toByteArray().toBase64());
        return;
    default:
        appendNumber(out, value.toLongLong());
        return;
    }
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isXmlNameChar(QChar c, bool first)
{
    // Letters, '_' and any unit from U+0080 up may start a name; digits, '.' and '-' may only
    // follow.
    if (isAsciiLetter(c) || c == u'_' || c.unicode() >= 0x80)
        return true;
    return !first && ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-');
}

// A PARAMS name is written as it is: it must be a name the reader takes back, the ':' of a prefixed
// name included.
bool isParamName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // ':' is let through at any position, the first included.
        if (!isXmlNameChar(name[i], i == 0) && name[i] != u':')
            return false;
    }
    return true;
}

// The ROW attribute name of a column: its name, or with every character that a name cannot hold as '_'.
QString attributeName(const QString &name)
{
    QString attr = name;
    for (qsizetype i = 0; i < attr.size(); ++i) {
        // A leading digit is replaced as well, so "2nd col" becomes "_nd_col".
        if (!isXmlNameChar(attr[i], i == 0))
            attr[i] = u'_';
    }
    // An empty name gives "_".
    return attr.isEmpty() ? u"_"_s : attr;
}

void appendAttribute(QByteArray &out, const char *name, const QByteArray &value)
{
    out.append(' ');
    out.append(name);
    out.append("=\"");
    out.append(value);
    out.append('"');
}

} // namespace

QByteArray DataPacketWriter::write(const ColumnStore &packet, DataPacketFormat format)
{
    // With the Xml format the output stays ASCII: non-ASCII text is written as references, and the
    // declaration names no encoding. The other format declares UTF-8.
    const bool asciiOnly = format == DataPacketFormat::Xml;
    QByteArray out;
    // This is only a capacity hint: 16 bytes per cell plus 256 for the markup, computed in size_t
    // before narrowing.
    out.reserve(qsizetype(256 + std::size_t(packet.rowCount()) * std::size_t(packet.columnCount()) * 16));
    out.append(asciiOnly ? "<?xml version=\"1.0\" standalone=\"yes\"?>  "
                         : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  ");
    out.append("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    // Escaped attribute names by column index, built once and reused for every row.
    std::vector<QByteArray> attrNames;
    // This catches two columns that map to one attribute, such as "a b" and "a_b", which both give
    // a_b.
    std::set<QString> attrsTaken;
    for (const FieldDef &column : packet.columns()) {
        const QString what = u"field '%1'"_s.arg(column.name);
        checkText(column.name, what);
        const QString attr = attributeName(column.name);
        // Rows name their values by these attributes: each must be a field's own.
        if (attr == u"RowState" || attr == u"xmlns")
            refuse(what, u"its attribute name '%1' is reserved in data packets"_s.arg(attr));
        if (!attrsTaken.insert(attr).second)
            refuse(what, u"another field has the same attribute name '%1'"_s.arg(attr));
        // Names cannot hold character references: a non-ASCII name is written as UTF-8 in either format.
        QByteArray escapedAttr;
        appendEscaped(escapedAttr, attr, false);
        attrNames.push_back(escapedAttr);
        out.append("<FIELD");
        // The fieldname attribute is written only where the attribute name differs from the column
        // name.
        if (attr != column.name) {
            QByteArray escapedName;
            appendEscaped(escapedName, column.name, asciiOnly);
            appendAttribute(out, "fieldname", escapedName);
        }
        appendAttribute(out, "attrname", escapedAttr);
        const PacketFieldType &names = PacketFieldTypes::of(column.type);
        appendAttribute(out, "fieldtype",
                        QByteArray(names.fieldType.data(), qsizetype(names.fieldType.size())));
        if (column.required)
            appendAttribute(out, "required", "true");
        // AutoInc columns are always marked readonly.
        if (column.readOnly || column.type == FieldType::AutoInc)
            appendAttribute(out, "readonly", "true");
        if (!names.subtype.empty())
            appendAttribute(out, "SUBTYPE",
                            QByteArray(names.subtype.data(), qsizetype(names.subtype.size())));
        if (column.type == FieldType::Bcd || column.type == FieldType::FmtBcd)
            appendAttribute(out, "DECIMALS", QByteArray::number(column.decimals));
        // WIDTH is written only for a positive size.
        if (column.size > 0)
            appendAttribute(out, "WIDTH", QByteArray::number(column.size));
        out.append("/>");
    }
    out.append("</FIELDS><PARAMS");
    std::set<QString> paramsTaken;
    // Parameter names are written as they stand, so each must pass isParamName and appear only
    // once. The name CHANGE_LOG is refused.
    for (const auto &[name, value] : packet.params) {
        const QString what = u"the packet parameter '%1'"_s.arg(name);
        checkText(name, what);
        if (!isParamName(name))
            refuse(what, u"the name is no XML name"_s);
        if (name == u"CHANGE_LOG" || !paramsTaken.insert(name).second)
            refuse(what, u"the name is already taken"_s);
        checkText(value, what);
        QByteArray escapedName, escapedValue;
        appendEscaped(escapedName, name, false);
        appendEscaped(escapedValue, value, asciiOnly);
        out.append(' ');
        out.append(escapedName);
        out.append("=\"");
        out.append(escapedValue);
        out.append('"');
    }
    out.append("/></METADATA><ROWDATA>");
    // Deleted row slots are skipped, so only current rows are written and no RowState attribute
    // appears.
    for (quint32 row = 0; row < packet.rowSlots(); ++row) {
        if (packet.isDeleted(row))
            continue;
        out.append("<ROW");
        for (int c = 0; c < packet.columnCount(); ++c) {
            // A null cell leaves no attribute in its ROW element.
            if (packet.isNull(row, c))
                continue;
            out.append(' ');
            out.append(attrNames[std::size_t(c)]);
            out.append("=\"");
            const FieldDef &column = packet.columns()[c];
            // Text columns are read as text and checked for characters a packet cannot carry;
            // other columns are formatted by their type.
            if (FieldTypes::isText(column.type))
                appendText(out, packet.text(row, c), column, asciiOnly);
            else
                appendValue(out, packet.cell(row, c), column);
            out.append('"');
        }
        out.append("/>");
    }
    out.append("</ROWDATA></DATAPACKET>");
    return out;
}

void DataPacketWriter::writeFile(const QString &fileName, const ColumnStore &packet, DataPacketFormat format)
{
    // The whole packet is built, and every refusal thrown, before the file is opened. A refused
    // packet therefore leaves an existing file as it was.
    const QByteArray bytes = write(packet, format);
    const auto failed = [&](const QString &reason) {
        return TableError(TableError::Kind::FileError,
                          u"Cannot write the data packet %1: %2"_s.arg(fileName, reason));
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    // commit() misses a write that fails while the last buffer is flushed (a full disk) and would
    // rename a cut-off file over the good one: flush first and check.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        // Discards the temporary file, so the target is never replaced.
        file.cancelWriting();
        throw failed(reason);
    }
    // commit() renames the finished file over the target.
    if (!file.commit())
        throw failed(file.errorString());
}
