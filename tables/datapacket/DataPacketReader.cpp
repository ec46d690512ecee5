/*
 * Reads an XML data packet into a ColumnStore. readFile maps the file when it can and otherwise
 * reads it whole; readText converts the input to UTF-8 and hands it to PacketParser. The parser
 * parses an outline with pugixml, checks that DATAPACKET holds METADATA before ROWDATA, reads the
 * field definitions and the PARAMS, and then reads the rows from the outline or block by block.
 * Each cell is converted by its column's type and stored typed or in a pool, and a per-column
 * ValueInterner reuses the pool id of a text already seen. Last, the row states and CHANGE_LOG
 * decide which rows remain and in what order.
 */
#include "tables/datapacket/DataPacketReader.h"

#include "platform/core/Logger.h"
#include "platform/core/RegularFile.h"
#include "tables/TableError.h"
#include "tables/datapacket/CellText.h"
#include "tables/datapacket/PacketBlocks.h"
#include "tables/datapacket/PacketFieldTypes.h"
#include "tables/datapacket/PacketText.h"
#include "tables/datapacket/ValueInterner.h"

#include <QDateTime>
#include <QFile>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

using namespace Qt::StringLiterals;
using CellText::parseBoolean;
using CellText::parseDate;
using CellText::parseInteger;
using CellText::parseTime;
using CellText::textOf;
using CellText::viewOf;
using PacketText::failAt;
using PacketText::positionOf;

namespace {

constexpr unsigned kParseOptions = pugi::parse_default;

// Keeps the state that the steps of one parse share: the lookup from attribute names to columns,
// the per-column interners, the row states and the change log; parse moves the finished packet
// out.
class PacketParser
{
public:
    // release, when set, is told how far the text has been read.
    PacketParser(QByteArrayView text, const QString &source, const PacketBlocks::Release &release)
        : m_text(text), m_source(source), m_blocks(text, release)
    {
    }

    // Walks the root's children in order: METADATA must come once and before ROWDATA, which may
    // also come only once, and unknown elements are logged and skipped.
    std::unique_ptr<ColumnStore> parse()
    {
        const QByteArrayView text(m_text);
        qsizetype first = 0;
        // Leading whitespace is allowed; any other text before the first '<' is reported at its
        // own position, not as a pugixml error.
        while (first < text.size() && std::strchr(" \t\r\n", text[first]) != nullptr)
            ++first;
        if (first < text.size() && text[first] != '<')
            failAt(m_source, positionOf(m_text, first),
                   u"text where the packet's first element should begin"_s);
        // Asked before the outline is made; it decides below whether ROWDATA is read from the
        // outline node or from the body blocks.
        const bool blocks = m_blocks.inBlocks();
        // A writable copy, because load_buffer_inplace changes the buffer it parses.
        std::vector<char> outline = m_blocks.outline();
        pugi::xml_document document;
        parseInto(document, outline, 0, kParseOptions);
        // parseInto clears this flag, so it is set again to map node offsets through the outline.
        m_inOutline = true;
        pugi::xml_node root;
        // Top-level text is an error, other node types are passed over, and the first element
        // found becomes the root.
        for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_pcdata)
                fail(node, u"text outside the DATAPACKET element"_s);
            if (!root && node.type() == pugi::node_element)
                root = node;
        }
        if (!root)
            failAt(m_source, positionOf(m_text, m_text.size()), u"no DATAPACKET element"_s);
        if (viewOf(root.name()) != "DATAPACKET")
            fail(root, u"the root element is %1, not DATAPACKET"_s.arg(QString::fromUtf8(root.name())));
        bool rowsRead = false;
        for (pugi::xml_node part = root.first_child(); part; part = part.next_sibling()) {
            if (part.type() != pugi::node_element)
                continue;
            const std::string_view name = viewOf(part.name());
            if (name == "METADATA") {
                if (m_packet)
                    fail(part, u"a second METADATA element"_s);
                if (rowsRead)
                    fail(part, u"METADATA after ROWDATA"_s);
                readMetadata(part);
            } else if (name == "ROWDATA") {
                if (!m_packet)
                    fail(part, u"ROWDATA before METADATA"_s);
                if (rowsRead)
                    fail(part, u"a second ROWDATA element"_s);
                if (blocks)
                    readRowBlocks();
                else
                    readRows(part);
                // Reading blocks leaves the flag false, so it is set again for the positions of
                // errors in later siblings.
                m_inOutline = true;
                rowsRead = true;
            } else {
                skipUnknown(part);
            }
        }
        if (!m_packet)
            fail(root, u"no METADATA element"_s);
        // Applied only after all rows are read, because its entries may name any row by number.
        applyChangeLog(root);
        return std::move(m_packet);
    }

private:
    // Parses a copy of part of the text: the outline (base 0) or a block that begins at base.
    void parseInto(pugi::xml_document &document, std::vector<char> &buffer, qsizetype base, unsigned options)
    {
        // m_base and m_inOutline are set after loading, so later error positions refer to this
        // document; a failure offset is mapped back through the outline when base is 0, and
        // otherwise by adding base.
        const pugi::xml_parse_result result =
            document.load_buffer_inplace(buffer.data(), buffer.size(), options, pugi::encoding_utf8);
        m_base = base;
        m_inOutline = false;
        if (!result) {
            const qsizetype at = qsizetype(result.offset);
            failAt(m_source, positionOf(m_text, base == 0 ? m_blocks.outlineToText(at) : base + at),
                   QString::fromUtf8(result.description()));
        }
    }

    qsizetype textOffset(const pugi::xml_node &node) const
    {
        // offset_debug() points at the element's name, one past its '<'.
        const qsizetype offset = qsizetype(node.offset_debug()) - 1;
        // Outline offsets need outlineToText to find their place in the text; block offsets only
        // need the block's start added.
        return m_inOutline ? m_blocks.outlineToText(offset) : m_base + offset;
    }

    // Each block from bodyStart to bodyEnd is copied and parsed as a fragment into a fresh
    // document, so only one block's tree is held at a time; after the first block, if more follow,
    // storage is reserved from its row count.
    void readRowBlocks()
    {
        std::vector<char> buffer;
        const qsizetype bodyStart = m_blocks.bodyStart();
        const qsizetype bodyEnd = m_blocks.bodyEnd();
        for (qsizetype from = bodyStart; from < bodyEnd;) {
            const qsizetype to = m_blocks.blockEnd(from);
            buffer.assign(m_text.constData() + from, m_text.constData() + to);
            // The copy is taken first, since the release may give back the pages the block was
            // copied from.
            m_blocks.releaseUpTo(to);
            pugi::xml_document block;
            parseInto(block, buffer, from, kParseOptions | pugi::parse_fragment);
            readRows(block);
            if (from == bodyStart && to < bodyEnd)
                reserveLikeFirstBlock(to - from);
            from = to;
        }
    }

    // The rows of the first block tell how many the whole body holds, about: room is made for a few more,
    // so that the columns grow without copying. Room not used costs address space, not memory.
    void reserveLikeFirstBlock(qsizetype blockBytes)
    {
        // Scales the rows read so far by body size over first-block size, then adds 10% and 64,
        // capped at half the quint32 range; 1000 rows in a 100 KB block of a 1 MB body give 10000,
        // and 11064 are reserved.
        const double rows = double(m_packet->rowSlots()) * double(m_blocks.bodyEnd() - m_blocks.bodyStart()) /
                            double(blockBytes);
        const auto estimate =
            quint32(std::min(rows * 1.1 + 64, double(std::numeric_limits<quint32>::max() / 2)));
        m_packet->reserveRows(estimate);
        m_rowStates.reserve(estimate);
    }

    [[noreturn]] void fail(const pugi::xml_node &node, const QString &why) const
    {
        failAt(m_source, positionOf(m_text, textOffset(node)), why);
    }

    // Elements that no Delphi packet holds are passed over, and said so.
    void skipUnknown(const pugi::xml_node &node) const
    {
        Logger::Send(u"Data packet %1:%2: skipped the unknown element %3"_s.arg(m_source)
                         .arg(positionOf(m_text, textOffset(node)).line)
                         .arg(QString::fromUtf8(node.name())));
    }

    // FIELDS may come once and holds only FIELD elements, at most kMaxColumns of them. Each PARAMS
    // attribute name must be unique across all PARAMS elements, and CHANGE_LOG is parsed rather
    // than kept. The store is created here; parse tests it to know METADATA was read, and the
    // interners and row stamps are sized to the columns.
    void readMetadata(const pugi::xml_node &metadata)
    {
        QList<FieldDef> columns;
        bool fieldsRead = false;
        for (pugi::xml_node part = metadata.first_child(); part; part = part.next_sibling()) {
            if (part.type() != pugi::node_element)
                continue;
            const std::string_view name = viewOf(part.name());
            if (name == "FIELDS") {
                if (fieldsRead)
                    fail(part, u"a second FIELDS element"_s);
                fieldsRead = true;
                for (pugi::xml_node field = part.first_child(); field; field = field.next_sibling()) {
                    if (field.type() != pugi::node_element)
                        continue;
                    if (viewOf(field.name()) != "FIELD")
                        fail(field,
                             u"unexpected element %1 in FIELDS"_s.arg(QString::fromUtf8(field.name())));
                    if (columns.size() >= DataPacketReader::kMaxColumns)
                        fail(field, u"more than %1 fields"_s.arg(DataPacketReader::kMaxColumns));
                    columns.append(readField(field));
                }
            } else if (name == "PARAMS") {
                for (const pugi::xml_attribute &attribute : part.attributes()) {
                    const QString paramName = QString::fromUtf8(attribute.name());
                    if (!m_paramNames.insert(paramName).second)
                        fail(part, u"PARAMS holds the attribute '%1' twice"_s.arg(paramName));
                    if (viewOf(attribute.name()) == "CHANGE_LOG")
                        readChangeLog(part, viewOf(attribute.value()));
                    else
                        m_params.append({paramName, QString::fromUtf8(attribute.value())});
                }
            } else {
                skipUnknown(part);
            }
        }
        m_packet = std::make_unique<ColumnStore>(columns);
        m_packet->params = m_params;
        m_interners.resize(std::size_t(columns.size()));
        m_setInRow.assign(std::size_t(columns.size()), 0);
    }

    // A missing attribute gives 0; one that is present must parse as a whole number from 0 to
    // limit, so "-1" or a word fails with the field named.
    int sizeAttribute(const pugi::xml_node &field, const char *name, int limit,
                      const QString &fieldName) const
    {
        const pugi::xml_attribute attribute = field.attribute(name);
        if (!attribute)
            return 0;
        int value = 0;
        if (!parseInteger(viewOf(attribute.value()), value) || value < 0 || value > limit)
            fail(field, u"field '%1' has the %2 '%3'; it must be a whole number from 0 to %4"_s
                            .arg(fieldName, QString::fromLatin1(name), QString::fromUtf8(attribute.value()))
                            .arg(limit));
        return value;
    }

    FieldDef readField(const pugi::xml_node &field)
    {
        // ROW attributes use attrname as their key, so it must be present and unique; its column
        // is the number of fields accepted so far.
        const std::string_view attrName = viewOf(field.attribute("attrname").value());
        if (attrName.empty())
            fail(field, u"FIELD without attrname"_s);
        if (!m_columnOfAttr.emplace(std::string(attrName), int(m_attrNames.size())).second)
            fail(field, u"two fields have the attribute name '%1'"_s.arg(textOf(attrName)));
        FieldDef def;
        const pugi::xml_attribute fieldName = field.attribute("fieldname");
        // The display name falls back to attrname when fieldname is absent.
        def.name = fieldName ? QString::fromUtf8(fieldName.value()) : textOf(attrName);
        const std::string_view type = viewOf(field.attribute("fieldtype").value());
        const std::string_view subtype = viewOf(field.attribute("SUBTYPE").value());
        def.size = sizeAttribute(field, "WIDTH", DataPacketReader::kMaxWidth, def.name);
        def.decimals = sizeAttribute(field, "DECIMALS", DataPacketReader::kMaxDecimals, def.name);
        // Only the exact text "true" sets these flags.
        def.required = viewOf(field.attribute("required").value()) == "true";
        def.readOnly = viewOf(field.attribute("readonly").value()) == "true";
        if (const std::optional<FieldType> known = PacketFieldTypes::read(type, subtype))
            def.type = *known;
        else if (type == "nested")
            fail(field, u"field '%1' is a nested table, which project tables do not use"_s.arg(def.name));
        else
            fail(field, u"field '%1' has the unknown type '%2'"_s.arg(def.name, textOf(type)));
        // Recorded only after the type is accepted, so the positions in m_attrNames match column
        // numbers.
        m_attrNames.emplace_back(attrName);
        return def;
    }

    // Splits on single spaces, skipping the empty pieces that runs of spaces leave, and groups the
    // numbers in threes as record, base and op; "3 0 4  5 2 8" gives (3,0,4) and (5,2,8).
    void readChangeLog(const pugi::xml_node &params, std::string_view text)
    {
        std::vector<int> numbers;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            if (end > at) {
                int n = 0;
                if (!parseInteger(text.substr(at, end - at), n))
                    fail(params, u"CHANGE_LOG holds a value that is not a number"_s);
                numbers.push_back(n);
            }
            at = end + 1;
        }
        if (numbers.size() % 3 != 0)
            fail(params, u"CHANGE_LOG does not hold triples"_s);
        for (std::size_t i = 0; i < numbers.size(); i += 3)
            m_changeLog.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
    }

    // Returns -1 for RowState and fails for a name that no FIELD declares; the fast path's strncmp
    // plus the terminator check match only the exact name.
    int columnOf(const pugi::xml_node &row, const char *attributeName, int expected) const
    {
        // Delphi writes the attributes in column order, so the next column is nearly always it; that is
        // checked without measuring the name first.
        if (std::size_t(expected) < m_attrNames.size()) {
            const std::string &next = m_attrNames[std::size_t(expected)];
            if (std::strncmp(attributeName, next.data(), next.size()) == 0 &&
                attributeName[next.size()] == '\0')
                return expected;
        }
        const std::string_view name = viewOf(attributeName);
        if (name == "RowState")
            return -1;
        const auto it = m_columnOfAttr.find(std::string(name));
        if (it == m_columnOfAttr.end())
            fail(row, u"ROW has the attribute '%1' that no FIELD declares"_s.arg(textOf(name)));
        return it->second;
    }

    // Each ROW becomes one appended row: its attributes are matched to columns and stored, and its
    // RowState, 0 when absent, is kept for the change log.
    void readRows(const pugi::xml_node &rowData)
    {
        const QList<FieldDef> &columns = m_packet->columns();
        for (pugi::xml_node rowNode = rowData.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
            if (rowNode.type() != pugi::node_element)
                continue;
            if (viewOf(rowNode.name()) != "ROW")
                fail(rowNode, u"unexpected element %1 in ROWDATA"_s.arg(QString::fromUtf8(rowNode.name())));
            // Child elements are refused; text inside a ROW is not looked at.
            if (rowNode.find_child([](const pugi::xml_node &n) { return n.type() == pugi::node_element; }))
                fail(rowNode, u"ROW holds child elements, which project tables do not use"_s);
            const quint32 row = m_packet->appendRow();
            // The stamp is the row plus one, so the zeros that m_setInRow starts with match no
            // row; a column that already carries this stamp was set earlier in the same ROW.
            const quint32 stamp = row + 1;
            int rowState = 0;
            // Follows the last column set, so attributes written in column order hit columnOf's
            // fast path.
            int expected = 0;
            for (const pugi::xml_attribute &attribute : rowNode.attributes()) {
                const std::string_view value = viewOf(attribute.value());
                const int column = columnOf(rowNode, attribute.name(), expected);
                if (column < 0) {
                    if (!parseInteger(value, rowState))
                        fail(rowNode, u"RowState '%1' is not a number"_s.arg(textOf(value)));
                    continue;
                }
                if (m_setInRow[std::size_t(column)] == stamp)
                    fail(rowNode,
                         u"ROW holds the attribute '%1' twice"_s.arg(textOf(viewOf(attribute.name()))));
                m_setInRow[std::size_t(column)] = stamp;
                expected = column + 1;
                storeValue(rowNode, row, column, value, columns[column]);
            }
            // One state per row in row order, so an index into m_rowStates is a row id.
            m_rowStates.push_back(rowState);
        }
    }

    void storeValue(const pugi::xml_node &rowNode, quint32 row, int column, std::string_view text,
                    const FieldDef &def)
    {
        bool ok = true;
        switch (def.type) {
        case FieldType::Int8:
        case FieldType::UInt8:
        case FieldType::Int16:
        case FieldType::UInt16:
        case FieldType::Int32:
        case FieldType::AutoInc: {
            int n = 0;
            ok = parseInteger(text, n);
            if (ok)
                m_packet->setInteger(row, column, n);
            break;
        }
        case FieldType::UInt32:
        case FieldType::Int64: {
            qlonglong n = 0;
            ok = parseInteger(text, n);
            if (ok)
                m_packet->setWide(row, column, n);
            break;
        }
        case FieldType::Boolean: {
            const std::optional<bool> value = parseBoolean(text);
            ok = value.has_value();
            if (ok)
                m_packet->setInteger(row, column, *value ? 1 : 0);
            break;
        }
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Bcd:
        case FieldType::FmtBcd: {
            // For a BCD field with 2 decimals, 2.345678 becomes the text "2.35" and then 2.35.
            double n = QByteArrayView(text.data(), qsizetype(text.size())).toDouble(&ok);
            // A BCD column holds its declared number of decimals, as the file will be written.
            if (ok && (def.type == FieldType::Bcd || def.type == FieldType::FmtBcd))
                n = QByteArray::number(n, 'f', def.decimals).toDouble();
            if (ok)
                m_packet->setReal(row, column, n);
            break;
        }
        default: {
            // Any other type is pooled: a text already seen in this column reuses its pool id
            // without being converted again, so equal texts share one pool entry.
            ValueInterner &interner = m_interners[std::size_t(column)];
            if (const auto id = interner.find(text)) {
                m_packet->setPooled(row, column, *id);
                return;
            }
            // A new text is converted once; only a valid value is added to the pool and
            // remembered.
            const QVariant value = pooledValue(text, def.type);
            ok = value.isValid();
            if (ok) {
                const quint32 id = m_packet->addToPool(column, value);
                interner.remember(text, id);
                m_packet->setPooled(row, column, id);
            }
            break;
        }
        }
        if (!ok)
            fail(rowNode, u"'%1' is not a valid %2 value for field '%3'"_s.arg(
                              textOf(text), FieldTypes::name(def.type), def.name));
    }

    // The value of a pooled column; a null QVariant when the text is not one.
    static QVariant pooledValue(std::string_view text, FieldType type)
    {
        switch (type) {
        case FieldType::Date: {
            const QDate date = parseDate(textOf(text));
            return date.isValid() ? QVariant(date) : QVariant();
        }
        case FieldType::Time: {
            const QTime time = parseTime(textOf(text));
            return time.isValid() ? QVariant(time) : QVariant();
        }
        // The first eight characters are the date, and anything after them must be a 'T' followed
        // by a time; a date alone means midnight, and the value is taken as UTC.
        case FieldType::DateTime:
        case FieldType::SqlTimeStamp: {
            const QString value = textOf(text);
            const QDate date = parseDate(QStringView(value).left(8));
            QTime time(0, 0);
            if (value.size() > 8)
                time = value[8] == u'T' ? parseTime(QStringView(value).mid(9)) : QTime();
            return date.isValid() && time.isValid() ? QVariant(QDateTime(date, time, Qt::UTC)) : QVariant();
        }
        case FieldType::Blob:
        case FieldType::Graphic:
        case FieldType::TypedBinary: {
            // Decoding stops at any invalid character, which leaves the cell invalid.
            auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            return decoded ? QVariant(decoded.decoded) : QVariant();
        }
        // Any other pooled type keeps the text as a QString.
        default:
            return QVariant(textOf(text));
        }
    }

    // ROWDATA holds every version of every record; the current ones are those neither superseded (bit 1)
    // nor deleted (bit 2). A newer version takes the place of the record it replaces.
    void applyChangeLog(const pugi::xml_node &root)
    {
        // Each row starts anchored to itself. An entry whose op has the bit 8 and whose base is
        // nonzero gives the record its base's anchor, both numbered from 1, in log order, so a
        // chain of versions follows through. Rows with state bits 1 and 2 clear are kept, stably
        // sorted by anchor. With rows 0 to 3, row 1 superseded and the entry (4,2,8), current rows
        // 0, 2 and 3 have anchors 0, 2 and 1, so the order becomes 0, 3, 2.
        const bool anyState =
            std::any_of(m_rowStates.begin(), m_rowStates.end(), [](int s) { return s != 0; });
        if (!anyState && m_changeLog.empty())
            return;
        const int rows = int(m_rowStates.size());
        std::vector<int> anchor(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            anchor[std::size_t(i)] = i;
        for (const auto &[record, base, op] : m_changeLog) {
            // record must name an existing row counted from 1; a base of 0 names no row.
            if (record < 1 || record > rows || base < 0 || base > rows)
                fail(root, u"CHANGE_LOG names row %1 of %2"_s.arg(record < 1 || record > rows ? record : base)
                               .arg(rows));
            if (op & 8 && base > 0)
                anchor[std::size_t(record - 1)] = anchor[std::size_t(base - 1)];
        }
        std::vector<quint32> current;
        for (int i = 0; i < rows; ++i) {
            if ((m_rowStates[std::size_t(i)] & 3) == 0)
                current.push_back(quint32(i));
        }
        std::stable_sort(current.begin(), current.end(),
                         [&](quint32 a, quint32 b) { return anchor[a] < anchor[b]; });
        m_packet->keepRows(current);
    }

    struct ChangeLogEntry
    {
        int record;
        int base;
        int op;
    };

    QByteArrayView m_text;
    // A reference to the caller's string, which must outlive the parser.
    const QString &m_source;
    PacketBlocks m_blocks;
    qsizetype m_base = 0;     // where the block being read begins in the text
    bool m_inOutline = false; // the node being read is in the outline, not in a block
    std::unique_ptr<ColumnStore> m_packet;
    QList<std::pair<QString, QString>> m_params;
    std::set<QString> m_paramNames;
    std::vector<std::string> m_attrNames;
    std::unordered_map<std::string, int> m_columnOfAttr;
    std::vector<ValueInterner> m_interners;
    std::vector<quint32> m_setInRow; // the row (plus one) that last set each column
    std::vector<int> m_rowStates;
    std::vector<ChangeLogEntry> m_changeLog;
};

// release, when set, gives back the input's pages up to a point.
std::unique_ptr<ColumnStore> readText(QByteArrayView text, const QString &sourceName,
                                      const PacketBlocks::Release &release = {})
{
    // An allocation failure in conversion or parsing becomes a TableError; other exceptions pass
    // through unchanged.
    try {
        const char *const inputEnd = text.data() + text.size();
        QByteArray converted;
        // The format found here is recorded on the packet, which tells how the table writes the
        // file later.
        const DataPacketFormat format = PacketText::toUtf8(text, converted, sourceName);
        // The encoding check has read the whole input.
        if (release)
            release(inputEnd);
        // Converted text is the program's own memory, not the input's pages.
        const bool inInput = converted.isNull();
        // Pages are released during parsing only when the parser reads the input itself; converted
        // text gets no release.
        auto packet = PacketParser(text, sourceName, inInput ? release : PacketBlocks::Release()).parse();
        packet->format = format;
        return packet;
    } catch (const std::bad_alloc &) {
        throw TableError(
            TableError::Kind::FileError,
            u"Cannot read the data packet %1: it needs more memory than there is"_s.arg(sourceName));
    }
}

// The file mapped into memory: no copy of it is made, and the pages already read are given back as
// the reading goes on (the kernel keeps them in its cache), so that the file never counts whole
// towards the program's memory next to the records it becomes.
std::unique_ptr<ColumnStore> readMapped(const uchar *mapped, qint64 size, const QString &fileName)
{
    const auto *begin = reinterpret_cast<const char *>(mapped);
    return readText(QByteArrayView(begin, qsizetype(size)), fileName,
                    PacketBlocks::givingBackPages(begin, qsizetype(size)));
}

} // namespace

// Opens through RegularFile with the size limit and refuses a missing file. A nonempty file is
// mapped and read in place; an empty file, or one that cannot be mapped, is read again through
// readAll under the same limits. Open errors, read errors and allocation failures all become
// TableErrors that name the file.
std::unique_ptr<ColumnStore> DataPacketReader::readFile(const QString &fileName)
{
    // Only a regular file of a bounded size is read: a FIFO would hold the reader for ever, and a
    // link to /dev/zero would be read until memory runs out.
    RegularFile regular;
    try {
        // The file is checked to be regular and within kMaxFileBytes before any byte is read.
        regular.open(fileName, kMaxFileBytes, RegularFile::IfMissing::Refuse);
    } catch (const FileReadError &error) {
        throw TableError(TableError::Kind::FileError,
                         u"Cannot open the data packet %1: %2"_s.arg(fileName, error.reason()));
    }
    QFile &file = regular.file();
    if (regular.size() > 0) {
        if (const uchar *mapped = file.map(0, regular.size()))
            return readMapped(mapped, regular.size(), fileName);
    }
    // A file that cannot be mapped is read whole.
    QByteArray bytes;
    try {
        bytes = RegularFile::readAll(fileName, kMaxFileBytes, RegularFile::IfMissing::Refuse);
    } catch (const FileReadError &error) {
        throw TableError(TableError::Kind::FileError,
                         u"Cannot read the data packet %1: %2"_s.arg(fileName, error.reason()));
    } catch (const std::bad_alloc &) {
        throw TableError(
            TableError::Kind::FileError,
            u"Cannot read the data packet %1: it needs more memory than there is"_s.arg(fileName));
    }
    return readText(bytes, fileName);
}

// Reads a packet that is already in memory; no pages are released, because the caller owns the
// bytes.
std::unique_ptr<ColumnStore> DataPacketReader::read(const QByteArray &bytes, const QString &sourceName)
{
    return readText(bytes, sourceName);
}
