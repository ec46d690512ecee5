#pragma once

#include <QString>

// Text from a server or a file, made safe to print on a terminal and to add to a log of one line per
// entry: control characters (line breaks, escape sequences, NUL, DEL and the C1 set) are written as
// visible escapes ("\n", "\r", "\t", "\x1b", "\u0085"), never raw, so that no text can move the
// cursor, recolour the terminal or forge a line of its own.
class TerminalText
{
public:
    enum class LineBreaks
    {
        Escape, // every line break escaped: the text stays on one line
        Keep,   // "\n" and "\r\n" kept as line breaks, for text that is a list of lines
    };

    static QString escaped(const QString &text, LineBreaks lineBreaks = LineBreaks::Escape);
};
