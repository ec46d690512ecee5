/*
 * Builds a printable copy of the text one character at a time: characters outside Unicode's
 * control category pass unchanged, and each control character becomes a visible escape, except
 * that in Keep mode line feeds and CR-LF pairs survive as line breaks.
 */
#include "cli/TerminalText.h"

using namespace Qt::StringLiterals;

QString TerminalText::escaped(const QString &text, LineBreaks lineBreaks)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.category() != QChar::Other_Control) {
            result += c;
            continue;
        }
        if (lineBreaks == LineBreaks::Keep) {
            if (c == u'\n') {
                result += c;
                continue;
            }
            // In Keep mode a CR-LF pair collapses to one line feed and the LF is skipped, while a
            // lone carriage return falls through and is still escaped.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                result += u'\n';
                ++i;
                continue;
            }
        }
        switch (c.unicode()) {
        case u'\n':
            result += u"\\n"_s;
            break;
        case u'\r':
            result += u"\\r"_s;
            break;
        case u'\t':
            result += u"\\t"_s;
            break;
        default:
            // Other controls below 0x80 get two hex digits and higher ones get four: ESC (0x1b)
            // gives "\x1b", 0x7f gives "\x7f".
            result += c.unicode() < 0x80 ? u"\\x%1"_s.arg(uint(c.unicode()), 2, 16, QChar(u'0'))
                                         : u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
        }
    }
    return result;
}
