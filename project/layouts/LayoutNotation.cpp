/*
 * Reads the layout notation into field, field-object and index definitions. Each reader splits the
 * text at commas into trimmed items and each item at spaces into words. typeOf reads a type word
 * and namesOf expands a ranged name into one name per number. An item that does not fit throws
 * LayoutNotationError with the item quoted. The readers share no state and can be called in any
 * order.
 */
#include "project/layouts/LayoutNotation.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace LayoutNotation {
namespace {

// noreturn lets callers such as typeOf end on fail without a return value.
[[noreturn]] void fail(const QString &what, QStringView item)
{
    throw LayoutNotationError(what + u": \""_s + item.toString() + u'"');
}

// Empty items are skipped, so a trailing comma or ", ," is allowed and empty text gives an empty
// list.
QList<QStringView> items(QStringView text)
{
    QList<QStringView> result;
    for (QStringView item : text.split(u',')) {
        item = item.trimmed();
        if (!item.isEmpty())
            result.append(item);
    }
    return result;
}

QList<QStringView> words(QStringView item)
{
    // Runs of spaces count as one separator.
    return item.split(u' ', Qt::SkipEmptyParts);
}

// The number in "word(n)", or -1 when the word does not have that form.
int argumentOf(QStringView word, QStringView head)
{
    // Accepts only head, '(', at least one character and ')': "text(30)" passes, "text()" and
    // "textual" do not.
    if (!word.startsWith(head) || !word.endsWith(u')') || word.size() <= head.size() + 2 ||
        word[head.size()] != u'(')
        return -1;
    bool ok = false;
    // For "text(30)" and head "text" this takes 2 characters from index 5, which is "30".
    const int value = word.mid(head.size() + 1, word.size() - head.size() - 2).toInt(&ok);
    // Zero, negative or non-numeric arguments give -1, so "text(0)" falls through to the
    // unknown-type error.
    return ok && value > 0 ? value : -1;
}

// size is a text width; it is 0 for every type without a width.
struct Type
{
    FieldType type;
    int size;
};

Type typeOf(QStringView word, QStringView item)
{
    // A bare "text" stands for width 20.
    if (word == u"text")
        return {FieldType::Text, 20};
    if (const int width = argumentOf(word, u"text"); width > 0)
        return {FieldType::Text, width};
    if (word == u"int32")
        return {FieldType::Int32, 0};
    if (word == u"int16")
        return {FieldType::Int16, 0};
    if (word == u"Boolean")
        return {FieldType::Boolean, 0};
    if (word == u"memo")
        return {FieldType::Memo, 0};
    if (word == u"date")
        return {FieldType::Date, 0};
    if (word == u"time")
        return {FieldType::Time, 0};
    // Type words compare case-sensitively: "Boolean" is known, "boolean" throws here.
    fail(u"unknown field type"_s, item);
}

// "Param1..16" gives Param1 to Param16; any other name stands for itself.
QStringList namesOf(QStringView word, QStringView item)
{
    // Most names are plain; only a name with a dot can be a range.
    if (!word.contains(u'.'))
        return {word.toString()};
    // A prefix starting with a non-digit, then digits, "..", digits: "Param1..16" gives prefix
    // "Param", first 1, last 16. Static, so it is compiled once.
    static const QRegularExpression range(u"^(\\D\\w*?)(\\d+)\\.\\.(\\d+)$"_s);
    const QRegularExpressionMatch match = range.match(word.toString());
    if (!match.hasMatch())
        fail(u"malformed field range"_s, item);
    const int first = match.captured(2).toInt();
    const int last = match.captured(3).toInt();
    // Equal ends are allowed: "X3..3" gives just X3.
    if (last < first)
        fail(u"empty field range"_s, item);
    QStringList names;
    // Numbers are not padded: "Param1..16" yields Param9 then Param10.
    for (int n = first; n <= last; ++n)
        names.append(match.captured(1) + QString::number(n));
    return names;
}

} // namespace

QList<FieldDef> storedFields(QStringView text)
{
    QList<FieldDef> fields;
    for (QStringView item : items(text)) {
        const QList<QStringView> w = words(item);
        // Exactly two words, so a stored field with any modifier is refused.
        if (w.size() != 2)
            fail(u"a stored field is a name and a type"_s, item);
        // The type is read before names are expanded, so an unknown type fails even for a
        // malformed range.
        const Type type = typeOf(w[1], item);
        // Every expanded name gets the same type and size; the other FieldDef members keep their
        // defaults.
        for (const QString &name : namesOf(w[0], item))
            fields.append(FieldDef{name, type.type, type.size});
    }
    return fields;
}

QList<FieldObjectDef> fieldObjects(QStringView text)
{
    QList<FieldObjectDef> fields;
    for (QStringView item : items(text)) {
        const QList<QStringView> w = words(item);
        if (w.size() < 2)
            fail(u"a field object is a name and a type"_s, item);
        const Type type = typeOf(w[1], item);
        // The name is filled in per expanded name below; the modifiers read next apply to all of
        // them.
        FieldObjectDef def{QString(), type.type, type.size};
        // Modifiers may come in any order; when display(n) repeats, the last width wins.
        for (QStringView modifier : w.mid(2)) {
            if (modifier == u"calc")
                def.calculated = true;
            else if (modifier == u"autoinc")
                def.autoIncrement = true;
            else if (const int width = argumentOf(modifier, u"display"); width > 0)
                def.displayWidth = width;
            else
                fail(u"unknown field modifier"_s, item);
        }
        for (const QString &name : namesOf(w[0], item)) {
            // The same def is reused, so each appended copy differs only in its name.
            def.name = name;
            fields.append(def);
        }
    }
    return fields;
}

QList<IndexDef> indexes(QStringView text)
{
    QList<IndexDef> defs;
    for (QStringView item : items(text)) {
        const QList<QStringView> w = words(item);
        if (w.size() < 2)
            fail(u"an index is a name and its fields"_s, item);
        IndexDef def;
        def.name = w[0].toString();
        // Fields of one index are joined by ';' without spaces, since a space starts a new word;
        // "A;;B" or a trailing ';' throws.
        for (QStringView field : w[1].split(u';')) {
            if (field.isEmpty())
                fail(u"empty index field"_s, item);
            def.fields.append(field.toString());
        }
        // Options are OR-ed flags, so repeating one changes nothing.
        for (QStringView option : w.mid(2)) {
            if (option == u"desc")
                def.options |= IndexDef::Descending;
            else if (option == u"nocase")
                def.options |= IndexDef::CaseInsensitive;
            else if (option == u"unique")
                def.options |= IndexDef::Unique;
            else if (option == u"primary")
                def.options |= IndexDef::Primary;
            else
                fail(u"unknown index option"_s, item);
        }
        defs.append(def);
    }
    return defs;
}

} // namespace LayoutNotation
