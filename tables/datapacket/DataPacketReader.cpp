#include "tables/datapacket/DataPacketReader.h"

#include "platform/core/Logger.h"
#include "platform/core/TextCodec.h"
#include "tables/TableError.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The encoding named in the XML declaration, lower case; empty when there is none.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    const QByteArray declaration = bytes.left(end < 0 ? 0 : end);
    const qsizetype at = declaration.indexOf("encoding=");
    if (at < 0 || at + 10 > declaration.size())
        return {};
    const char quote = declaration[at + 9];
    const qsizetype close = declaration.indexOf(quote, at + 10);
    return close < 0 ? QByteArray() : declaration.mid(at + 10, close - at - 10).toLower();
}

// XML 1.0 allows no control characters but TAB, LF and CR, not even as references, yet Delphi writes
// every control character as one (&#027;). Such references are turned into characters of a private-use
// block before parsing and back afterwards; false when the bytes hold none.
constexpr char16_t kControlBlock = 0xF700;

bool isForbiddenControl(uint code)
{
    return code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D;
}

bool shieldControlReferences(QByteArray &bytes)
{
    bool found = false;
    for (qsizetype at = bytes.indexOf("&#"); at >= 0; at = bytes.indexOf("&#", at + 1)) {
        const qsizetype end = bytes.indexOf(';', at);
        if (end < 0 || end - at > 12)
            continue;
        const QByteArray digits = bytes.mid(at + 2, end - at - 2);
        bool ok = false;
        const uint code = digits.startsWith('x') ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
        if (!ok || !isForbiddenControl(code))
            continue;
        bytes.replace(at, end - at + 1, QString(QChar(char16_t(kControlBlock + code))).toUtf8());
        found = true;
    }
    return found;
}

void unshieldControls(QString &text)
{
    for (QChar &c : text) {
        if (c.unicode() >= kControlBlock && c.unicode() < kControlBlock + 0x20)
            c = QChar(char16_t(c.unicode() - kControlBlock));
    }
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isWindows1252Name(const QByteArray &name)
{
    return name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1" ||
           name == "iso8859-1";
}

class PacketParser
{
public:
    PacketParser(QXmlStreamReader &xml, const QString &source, bool shielded)
        : m_xml(xml), m_source(source), m_shielded(shielded)
    {
    }

    std::unique_ptr<DataPacket> parse()
    {
        if (!m_xml.readNextStartElement())
            fail(u"no DATAPACKET element"_s);
        if (m_xml.name() != u"DATAPACKET")
            fail(u"the root element is %1, not DATAPACKET"_s.arg(m_xml.name()));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"METADATA")
                readMetadata();
            else if (m_xml.name() == u"ROWDATA")
                readRowData();
            else
                skipUnknown();
        }
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            fail(m_xml.errorString());
        if (!m_packet)
            fail(u"no METADATA element"_s);
        applyChangeLog();
        return std::move(m_packet);
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw TableError(
            TableError::Kind::FormatError,
            u"%1:%2:%3: %4"_s.arg(m_source).arg(m_xml.lineNumber()).arg(m_xml.columnNumber()).arg(why));
    }

    // Elements that no Delphi packet holds are passed over, and said so.
    void skipUnknown()
    {
        Logger::Send(u"Data packet %1:%2: skipped the unknown element %3"_s.arg(m_source)
                         .arg(m_xml.lineNumber())
                         .arg(m_xml.name()));
        m_xml.skipCurrentElement();
    }

    void checkXml() const
    {
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    void readMetadata()
    {
        QList<FieldDef> columns;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"FIELDS") {
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() != u"FIELD")
                        fail(u"unexpected element %1 in FIELDS"_s.arg(m_xml.name()));
                    columns.append(readField());
                }
                checkXml();
            } else if (m_xml.name() == u"PARAMS") {
                for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
                    if (attribute.name() == u"CHANGE_LOG")
                        readChangeLog(attribute.value());
                    else
                        m_params.append({attribute.name().toString(), attribute.value().toString()});
                }
                m_xml.skipCurrentElement();
            } else {
                skipUnknown();
            }
        }
        checkXml();
        m_packet = std::make_unique<DataPacket>(columns);
        m_packet->params = m_params;
        for (qsizetype i = 0; i < m_attrNames.size(); ++i)
            m_columnOfAttr.insert(m_attrNames[i], int(i));
    }

    FieldDef readField()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QString attrName = attributes.value(u"attrname"_s).toString();
        if (attrName.isEmpty())
            fail(u"FIELD without attrname"_s);
        FieldDef def;
        def.name =
            attributes.hasAttribute(u"fieldname"_s) ? attributes.value(u"fieldname"_s).toString() : attrName;
        const QStringView type = attributes.value(u"fieldtype"_s);
        const QStringView subtype = attributes.value(u"SUBTYPE"_s);
        def.size = attributes.value(u"WIDTH"_s).toInt();
        def.decimals = attributes.value(u"DECIMALS"_s).toInt();
        def.required = attributes.value(u"required"_s) == u"true";
        def.readOnly = attributes.value(u"readonly"_s) == u"true";
        if (type == u"string")
            def.type = FieldType::Text;
        else if (type == u"string.uni")
            def.type = FieldType::WideText;
        else if (type == u"i1")
            def.type = FieldType::Int8;
        else if (type == u"ui1")
            def.type = FieldType::UInt8;
        else if (type == u"i2")
            def.type = FieldType::Int16;
        else if (type == u"ui2")
            def.type = FieldType::UInt16;
        else if (type == u"i4")
            def.type =
                subtype.compare(u"Autoinc", Qt::CaseInsensitive) == 0 ? FieldType::AutoInc : FieldType::Int32;
        else if (type == u"ui4")
            def.type = FieldType::UInt32;
        else if (type == u"i8")
            def.type = FieldType::Int64;
        else if (type == u"r8")
            def.type = subtype == u"Money" ? FieldType::Currency : FieldType::Float;
        else if (type == u"fixed")
            def.type = FieldType::Bcd;
        else if (type == u"fixedFMT")
            def.type = FieldType::FmtBcd;
        else if (type == u"boolean")
            def.type = FieldType::Boolean;
        else if (type == u"date")
            def.type = FieldType::Date;
        else if (type == u"time")
            def.type = FieldType::Time;
        else if (type == u"dateTime")
            def.type = FieldType::DateTime;
        else if (type == u"SQLdateTime")
            def.type = FieldType::SqlTimeStamp;
        else if (type == u"bin.hex")
            def.type = subtype == u"Text"          ? FieldType::Memo
                       : subtype == u"WideText"    ? FieldType::WideMemo
                       : subtype == u"Graphics"    ? FieldType::Graphic
                       : subtype == u"TypedBinary" ? FieldType::TypedBinary
                                                   : FieldType::Blob;
        else if (type == u"nested")
            fail(u"field '%1' is a nested table, which project tables do not use"_s.arg(def.name));
        else
            fail(u"field '%1' has the unknown type '%2'"_s.arg(def.name, type));
        m_attrNames.append(attrName);
        m_xml.skipCurrentElement();
        return def;
    }

    void readChangeLog(QStringView text)
    {
        const auto numbers = text.split(u' ', Qt::SkipEmptyParts);
        if (numbers.size() % 3 != 0)
            fail(u"CHANGE_LOG does not hold triples"_s);
        for (qsizetype i = 0; i < numbers.size(); i += 3) {
            bool ok1 = false, ok2 = false, ok3 = false;
            m_changeLog.push_back(
                {numbers[i].toInt(&ok1), numbers[i + 1].toInt(&ok2), numbers[i + 2].toInt(&ok3)});
            if (!ok1 || !ok2 || !ok3)
                fail(u"CHANGE_LOG holds a value that is not a number"_s);
        }
    }

    void readRowData()
    {
        if (!m_packet)
            fail(u"ROWDATA before METADATA"_s);
        const QList<FieldDef> &columns = m_packet->columns();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"ROW")
                fail(u"unexpected element %1 in ROWDATA"_s.arg(m_xml.name()));
            const quint32 row = m_packet->appendRow();
            int rowState = 0;
            int expected = 0;
            for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
                const QStringView name = attribute.name();
                int column = -1;
                // Delphi writes the attributes in column order, so the next column is nearly always it.
                if (expected < columns.size() && name == m_attrNames[expected]) {
                    column = expected;
                } else if (name == u"RowState") {
                    bool ok = false;
                    rowState = attribute.value().toInt(&ok);
                    if (!ok)
                        fail(u"RowState '%1' is not a number"_s.arg(attribute.value()));
                    continue;
                } else {
                    column = m_columnOfAttr.value(name.toString(), -1);
                    if (column < 0)
                        fail(u"ROW has the attribute '%1' that no FIELD declares"_s.arg(name));
                }
                expected = column + 1;
                m_packet->cell(row, column) = parseValue(attribute.value(), columns[column]);
            }
            m_rowStates.push_back(rowState);
            m_xml.skipCurrentElement();
        }
        checkXml();
    }

    QVariant parseValue(QStringView text, const FieldDef &column) const
    {
        bool ok = true;
        QVariant value;
        switch (column.type) {
        case FieldType::Text:
        case FieldType::WideText:
        case FieldType::Memo:
        case FieldType::WideMemo: {
            QString string = text.toString();
            if (m_shielded)
                unshieldControls(string);
            return string;
        }
        case FieldType::Int8:
        case FieldType::UInt8:
        case FieldType::Int16:
        case FieldType::UInt16:
        case FieldType::Int32:
        case FieldType::AutoInc:
            value = text.toInt(&ok);
            break;
        case FieldType::UInt32:
        case FieldType::Int64:
            value = text.toLongLong(&ok);
            break;
        case FieldType::Boolean:
            ok = text.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
                 text.compare(u"FALSE", Qt::CaseInsensitive) == 0;
            value = text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
            break;
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Bcd:
        case FieldType::FmtBcd:
            value = text.toDouble(&ok);
            break;
        case FieldType::Date: {
            const QDate date = parseDate(text);
            ok = date.isValid();
            value = date;
            break;
        }
        case FieldType::Time: {
            const QTime time = parseTime(text);
            ok = time.isValid();
            value = time;
            break;
        }
        case FieldType::DateTime:
        case FieldType::SqlTimeStamp: {
            const QDate date = parseDate(text.left(8));
            QTime time(0, 0);
            if (text.size() > 8)
                time = text[8] == u'T' ? parseTime(text.mid(9)) : QTime();
            ok = date.isValid() && time.isValid();
            value = QDateTime(date, time, Qt::UTC);
            break;
        }
        case FieldType::Blob:
        case FieldType::Graphic:
        case FieldType::TypedBinary: {
            auto decoded =
                QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            ok = bool(decoded);
            value = decoded.decoded;
            break;
        }
        }
        if (!ok)
            fail(u"'%1' is not a valid %2 value for field '%3'"_s.arg(text, FieldTypes::name(column.type),
                                                                      column.name));
        return value;
    }

    static int digits(QStringView text, qsizetype from, qsizetype count)
    {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (i >= text.size() || !text[i].isDigit())
                return -1;
            n = n * 10 + text[i].digitValue();
        }
        return n;
    }

    // YYYYMMDD
    static QDate parseDate(QStringView text)
    {
        if (text.size() != 8)
            return {};
        const int y = digits(text, 0, 4), m = digits(text, 4, 2), d = digits(text, 6, 2);
        return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
    }

    // HH:MM:SS followed by three digits of milliseconds (or nothing)
    static QTime parseTime(QStringView text)
    {
        if ((text.size() != 8 && text.size() != 11) || text[2] != u':' || text[5] != u':')
            return {};
        const int h = digits(text, 0, 2), m = digits(text, 3, 2), s = digits(text, 6, 2);
        const int ms = text.size() == 11 ? digits(text, 8, 3) : 0;
        return h < 0 || m < 0 || s < 0 || ms < 0 ? QTime() : QTime(h, m, s, ms);
    }

    // ROWDATA holds every version of every record; the current ones are those neither superseded (bit 1)
    // nor deleted (bit 2). A newer version takes the place of the record it replaces.
    void applyChangeLog()
    {
        const bool anyState =
            std::any_of(m_rowStates.begin(), m_rowStates.end(), [](int s) { return s != 0; });
        if (!anyState && m_changeLog.empty())
            return;
        const int rows = int(m_rowStates.size());
        std::vector<int> anchor(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            anchor[std::size_t(i)] = i;
        for (const auto &[record, base, op] : m_changeLog) {
            if (record < 1 || record > rows || base < 0 || base > rows)
                fail(u"CHANGE_LOG names row %1 of %2"_s.arg(record > rows ? record : base).arg(rows));
            if (op & 8 && base > 0)
                anchor[std::size_t(record - 1)] = anchor[std::size_t(base - 1)];
        }
        std::vector<int> current;
        for (int i = 0; i < rows; ++i) {
            if ((m_rowStates[std::size_t(i)] & 3) == 0)
                current.push_back(i);
        }
        std::stable_sort(current.begin(), current.end(),
                         [&](int a, int b) { return anchor[std::size_t(a)] < anchor[std::size_t(b)]; });
        auto merged = std::make_unique<DataPacket>(m_packet->columns());
        merged->params = m_packet->params;
        merged->reserveRows(quint32(current.size()));
        for (const int source : current) {
            const quint32 row = merged->appendRow();
            for (int c = 0; c < merged->columnCount(); ++c)
                merged->cell(row, c) = std::move(m_packet->cell(quint32(source), c));
        }
        m_packet = std::move(merged);
    }

    struct ChangeLogEntry
    {
        int record;
        int base;
        int op;
    };

    QXmlStreamReader &m_xml;
    const QString &m_source;
    bool m_shielded;
    std::unique_ptr<DataPacket> m_packet;
    QList<std::pair<QString, QString>> m_params;
    QStringList m_attrNames;
    QHash<QString, int> m_columnOfAttr;
    std::vector<int> m_rowStates;
    std::vector<ChangeLogEntry> m_changeLog;
};

} // namespace

std::unique_ptr<DataPacket> DataPacketReader::readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TableError(TableError::Kind::FileError,
                         u"Cannot open the data packet %1: %2"_s.arg(fileName, file.errorString()));
    return read(file.readAll(), fileName);
}

std::unique_ptr<DataPacket> DataPacketReader::read(const QByteArray &original, const QString &sourceName)
{
    QByteArray bytes = original;
    const bool shielded = shieldControlReferences(bytes);
    const QByteArray encoding = declaredEncoding(bytes);
    // Delphi's dfXML files declare no encoding yet may hold raw ANSI bytes; a parser that assumes
    // UTF-8 would refuse them, so such bytes are decoded here first.
    const bool ansi =
        encoding.isEmpty() ? !isAscii(bytes) && !TextCodec::isValidUtf8(bytes) : isWindows1252Name(encoding);
    QXmlStreamReader xml;
    if (ansi)
        xml.addData(TextCodec::decodeWindows1252(bytes));
    else
        xml.addData(bytes);
    auto packet = PacketParser(xml, sourceName, shielded).parse();
    packet->format = encoding == "utf-8" ? DataPacketFormat::XmlUtf8 : DataPacketFormat::Xml;
    return packet;
}
