#pragma once

#include <QByteArrayView>

#include <functional>
#include <vector>

// A data packet's text as the parser reads it: the outline (everything but the ROWDATA body), then the
// body a block of rows at a time, so that the parser's tree never holds more than one block. Finding
// the end of a ROW without parsing is safe only where every '<' opens a tag: packets with comments,
// processing instructions, CDATA or an unusual ROWDATA tag are read whole, as their outline.
// The pages of a mapped file that the reading has passed are given back on the way.
class PacketBlocks
{
public:
    // Told how far the text has been read.
    using Release = std::function<void(const char *)>;

    static constexpr qsizetype kBlockBytes = 1 << 20;

    // Gives back the pages of a read-only mapping of size bytes at begin, up to a point.
    static Release givingBackPages(const char *begin, qsizetype size);

    // One pass over the whole text; release, when set, is then told that it has all been read.
    PacketBlocks(QByteArrayView text, const Release &release);

    // Whether the body is read in blocks; else the outline is the whole text.
    bool inBlocks() const { return m_bodyEnd > 0; }
    qsizetype bodyStart() const { return m_bodyStart; }
    qsizetype bodyEnd() const { return m_bodyEnd; }
    // A copy of the outline, for a parser that parses in place.
    std::vector<char> outline() const;
    // Where an offset in the outline lies in the text.
    qsizetype outlineToText(qsizetype offset) const;
    // The block of rows that begins at from ends before the start tag of a ROW about kBlockBytes
    // further on, or at the end of the body.
    qsizetype blockEnd(qsizetype from) const;
    // Says that the text up to offset has been read.
    void releaseUpTo(qsizetype offset) const;

private:
    QByteArrayView m_text;
    const Release &m_release;
    qsizetype m_bodyStart = 0;
    qsizetype m_bodyEnd = 0;
};
