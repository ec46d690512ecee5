/*
 * Turns the raw bytes of a data-packet file into UTF-8 text for the parser, and locates faults for
 * error messages. toUtf8 rejects UTF-16 and NUL bytes and strips a UTF-8 byte-order mark. It then
 * reads the declared encoding through declaredEncoding and either checks the bytes as UTF-8 or
 * decodes them as Windows-1252 into the caller's buffer. positionOf turns a byte offset into a
 * line and a column, and failAt throws a TableError of the form source:line:column: why.
 */
#include "tables/datapacket/PacketText.h"

#include "platform/core/TextCodec.h"
#include "tables/TableError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The encoding named in the XML declaration, lower case; empty when there is none.
QByteArray declaredEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    // Without a closing "?>" the declaration is taken as empty, so an unfinished declaration names
    // no encoding.
    const qsizetype end = bytes.indexOf("?>");
    const QByteArrayView declaration = bytes.first(end < 0 ? 0 : end);
    const qsizetype at = declaration.indexOf("encoding=");
    // "encoding=" is 9 bytes, so the byte at at + 9 is the opening quote. At least one more byte
    // must follow it for a value to exist.
    if (at < 0 || at + 10 > declaration.size())
        return {};
    // Whatever byte follows "encoding=" is taken as the delimiter, so single and double quotes
    // both work. For encoding="UTF-8" the slice runs from after the quote to the next quote and
    // gives "utf-8".
    const char quote = declaration[at + 9];
    const qsizetype close = declaration.indexOf(quote, at + 10);
    return close < 0 ? QByteArray() : declaration.sliced(at + 10, close - at - 10).toByteArray().toLower();
}

bool isUtf8Name(const QByteArray &name)
{
    return name == "utf-8" || name == "utf8";
}

bool isWindows1252Name(const QByteArray &name)
{
    return name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1" ||
           name == "iso8859-1";
}

} // namespace

namespace PacketText {

Position positionOf(QByteArrayView text, qsizetype offset)
{
    Position at;
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    for (qsizetype i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

[[noreturn]] void failAt(const QString &source, Position at, const QString &why)
{
    throw TableError(TableError::Kind::FormatError,
                     u"%1:%2:%3: %4"_s.arg(source).arg(at.line).arg(at.column).arg(why));
}

DataPacketFormat toUtf8(QByteArrayView &bytes, QByteArray &converted, const QString &source)
{
    const auto fail = [&](const QString &why) { failAt(source, Position(), why); };
    // UTF-16 text of ASCII markup has a zero in one of its first two bytes, even without a
    // byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0')))
        fail(u"the file is UTF-16 text; data packets are UTF-8 or Windows-1252"_s);
    // No XML text holds a NUL byte: a packet padded with them is damaged, not a packet to convert.
    if (const void *nul = std::memchr(bytes.data(), '\0', std::size_t(bytes.size())))
        failAt(source, positionOf(bytes, static_cast<const char *>(nul) - bytes.data()),
               u"a NUL byte, which no packet text holds"_s);
    // The mark is cut off before the declaration is read, because declaredEncoding only looks at
    // text starting with "<?xml".
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes = bytes.sliced(3);
    const QByteArray encoding = declaredEncoding(bytes);
    if (bom && !encoding.isEmpty() && !isUtf8Name(encoding))
        fail(u"the byte-order mark says UTF-8 but the declaration says '%1'"_s.arg(
            QString::fromLatin1(encoding)));

    bool ansi = false;
    // Invalid UTF-8 in an undeclared file without a BOM is read as Windows-1252. A BOM keeps the
    // text UTF-8 even when it is invalid.
    if (encoding.isEmpty()) {
        // Delphi's dfXML files declare no encoding yet may hold raw ANSI bytes.
        ansi = !bom && TextCodec::firstInvalidUtf8(bytes) >= 0;
    } else if (isUtf8Name(encoding) || encoding == "us-ascii" || encoding == "ascii") {
        if (const qsizetype bad = TextCodec::firstInvalidUtf8(bytes); bad >= 0)
            failAt(source, positionOf(bytes, bad),
                   u"the file declares the encoding '%1' but holds bytes that are not UTF-8"_s.arg(
                       QString::fromLatin1(encoding)));
    } else if (isWindows1252Name(encoding)) {
        ansi = true;
    } else {
        fail(u"the encoding '%1' is unknown; data packets are UTF-8 or Windows-1252"_s.arg(
            QString::fromLatin1(encoding)));
    }
    // bytes then points into converted, so the caller must keep converted alive for as long as it
    // reads bytes.
    if (ansi) {
        converted = TextCodec::decodeWindows1252(bytes).toUtf8();
        bytes = converted;
    }
    // Only a declared utf-8 or utf8 gives XmlUtf8. Undeclared, ASCII and Windows-1252 texts all
    // report Xml, even after conversion.
    return isUtf8Name(encoding) ? DataPacketFormat::XmlUtf8 : DataPacketFormat::Xml;
}

} // namespace PacketText
