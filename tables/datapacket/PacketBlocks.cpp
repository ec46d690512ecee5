/*
 * Decides whether a packet's ROWDATA body can be cut into blocks of rows without parsing, then
 * serves the pieces. The constructor scans once for the body's bounds. outline() copies the text
 * with the body cut out, and outlineToText maps offsets in that copy back to the text. blockEnd
 * cuts the body just before ROW start tags. When no blockable body is found, m_bodyEnd stays 0 and
 * the outline is the whole text.
 */
#include "tables/datapacket/PacketBlocks.h"

#include "platform/os/MemoryPages.h"

#include <algorithm>
#include <cstring>

namespace {

// Where "<ROWDATA>" begins when the rows can be read in blocks: every '<' but the declaration's opens
// a tag (no comment, CDATA or processing instruction) and no other tag begins with "<ROWDATA"; else -1.
// One pass, as the text can be large.
qsizetype blockableRowData(QByteArrayView text)
{
    qsizetype open = -1;
    if (text.isEmpty())
        return open;
    const char *begin = text.data();
    const char *end = begin + text.size();
    for (const char *p = begin; (p = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p))));
         ++p) {
        const QByteArrayView rest(p, end - p);
        // '!' covers comments, CDATA and DOCTYPE. A '?' anywhere but at the very start is a
        // processing instruction.
        if (rest.size() > 1 && (p[1] == '!' || (p[1] == '?' && p != begin)))
            return -1;
        if (rest.size() > 1 && p[1] == 'R' && rest.startsWith("<ROWDATA")) {
            // A second ROWDATA tag, or one with attributes, makes cutting unsafe.
            if (open >= 0 || !rest.startsWith("<ROWDATA>"))
                return -1;
            open = p - begin;
        }
    }
    return open;
}

} // namespace

PacketBlocks::Release PacketBlocks::givingBackPages(const char *begin, qsizetype size)
{
    const char *end = begin + size;
    // upTo is clamped to the mapping's end, so the range given back never passes it.
    return [=](const char *upTo) { MemoryPages::giveBack(begin, std::min(upTo, end)); };
}

PacketBlocks::PacketBlocks(QByteArrayView text, const Release &release) : m_text(text), m_release(release)
{
    const qsizetype open = blockableRowData(text);
    const qsizetype close = open < 0 ? -1 : text.lastIndexOf("</ROWDATA");
    releaseUpTo(text.size());
    if (open >= 0 && close > open) {
        m_bodyStart = open + qsizetype(std::strlen("<ROWDATA>"));
        m_bodyEnd = close;
    }
}

std::vector<char> PacketBlocks::outline() const
{
    std::vector<char> outline(m_text.begin(), m_text.begin() + (inBlocks() ? m_bodyStart : m_text.size()));
    if (inBlocks())
        outline.insert(outline.end(), m_text.begin() + m_bodyEnd, m_text.end());
    return outline;
}

qsizetype PacketBlocks::outlineToText(qsizetype offset) const
{
    // With the body at 100 to 900, outline offset 120 lies at 920 in the text and offset 50 stays
    // at 50.
    return m_bodyEnd > 0 && offset >= m_bodyStart ? offset + (m_bodyEnd - m_bodyStart) : offset;
}

qsizetype PacketBlocks::blockEnd(qsizetype from) const
{
    qsizetype at = from + kBlockBytes;
    while (at < m_bodyEnd) {
        at = m_text.indexOf("<ROW", at);
        if (at < 0 || at >= m_bodyEnd)
            break;
        // The character after "<ROW" must end the tag name, so "<ROWDATA" or "<ROWS" never cut a
        // block. Past the end of the text it reads as '\0'.
        const char next = at + 4 < m_text.size() ? m_text[at + 4] : '\0';
        if (next == ' ' || next == '/' || next == '>' || next == '\t' || next == '\n' || next == '\r')
            return at;
        at += 4;
    }
    return m_bodyEnd;
}

void PacketBlocks::releaseUpTo(qsizetype offset) const
{
    if (m_release)
        m_release(m_text.data() + offset);
}
