#include "platform/core/IniFile.h"

#include "platform/core/Logger.h"
#include "platform/core/RegularFile.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_WIN
const QString kNewFileLineBreak = u"\r\n"_s;
#else
const QString kNewFileLineBreak = u"\n"_s;
#endif

std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(u';'))
        return std::nullopt;
    QString value = line.mid(eq + 1).trimmed();
    // The profile functions drop one pair of enclosing quotes.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return KeyLine{key, value};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section's lines run: [header, end). header is -1 when the section is missing.
struct SectionRange
{
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionRange findSection(const QStringList &lines, const QString &section)
{
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name)
            continue;
        if (range.header >= 0)
            return {range.header, i};
        if (sameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

qsizetype findKey(const QStringList &lines, const SectionRange &range, const QString &key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto entry = keyLine(lines[i]);
        if (entry && sameName(entry->key, key))
            return i;
    }
    return -1;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Half a surrogate pair is no character and cannot be stored in any encoding.
bool isWellFormed(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

// Names that a read finds again as they were written: the reader trims blanks around names, takes a
// line that starts with ';' for a comment and one that starts with '[' for a section header.
bool readsBackAsName(const QString &name)
{
    return name.trimmed() == name && !hasLineBreak(name) && isWellFormed(name);
}

bool isStorableKey(const QString &key)
{
    return !key.isEmpty() && readsBackAsName(key) && !key.contains(u'=') && !key.startsWith(u';') &&
           !key.startsWith(u'[');
}

bool isStorableSection(const QString &section)
{
    return readsBackAsName(section) && !section.contains(u']');
}

// Blanks at either end, or enclosing quotes, would be lost on reading: quote such a value.
QString storedValue(const QString &value)
{
    const bool needsQuotes = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace() ||
                                                  ((value.front() == u'"' || value.front() == u'\'') &&
                                                   value.back() == value.front() && value.size() >= 2));
    return needsQuotes ? u'"' + value + u'"' : value;
}

// A name as a view of its line, matched as the profile functions match: without regard to case.
std::optional<QStringView> sectionNameView(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

std::optional<QStringView> keyNameView(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QStringView key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(u';'))
        return std::nullopt;
    return key;
}

} // namespace

std::size_t IniFile::FoldedHash::operator()(QStringView name) const noexcept
{
    // Half a surrogate pair adds nothing: names that compare equal without regard to case always hash alike.
    std::size_t hash = 1469598103934665603ULL;
    for (const QChar c : name) {
        if (!c.isSurrogate())
            hash = (hash ^ c.toCaseFolded().unicode()) * 1099511628211ULL;
    }
    return hash;
}

bool IniFile::FoldedEqual::operator()(QStringView a, QStringView b) const noexcept
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where the first section of each name runs. The names are views of the lines, so that a large
// file costs no copy of them; the keys are looked up within their section's lines, which a header
// line alone ends.
IniFile::SectionIndex IniFile::indexSections(const QStringList &lines)
{
    SectionIndex sections;
    IniSectionRange *open = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionNameView(lines[i]);
        if (!name)
            continue;
        if (open)
            open->end = i;
        const auto [section, added] = sections.try_emplace(*name, IniSectionRange{i, lines.size()});
        open = added ? &section->second : nullptr;
    }
    return sections;
}

namespace {

} // namespace

IniReadError::IniReadError(const QString &path, const QString &reason)
    : Error(u"Kan \"%1\" niet lezen: %2"_s.arg(path, reason)), m_path(path), m_reason(reason)
{
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

IniFile IniFile::unread(QString path)
{
    IniFile ini(std::move(path));
    ini.m_contents = Contents{};
    ini.m_contents->lineBreak = kNewFileLineBreak;
    return ini;
}

void IniFile::read() const
{
    contents();
}

const IniFile::Contents &IniFile::contents() const
{
    if (!m_contents)
        m_contents = load();
    return *m_contents;
}

IniFile::Contents IniFile::load() const
{
    Contents contents;
    contents.lineBreak = kNewFileLineBreak;
    QByteArray bytes;
    try {
        bytes = RegularFile::readAll(m_path, kMaxFileBytes, RegularFile::IfMissing::Allow);
    } catch (const FileReadError &error) {
        throw IniReadError(m_path, error.reason());
    }
    const DecodedText decoded = TextCodec::decode(bytes);
    contents.encoding = decoded.encoding;
    QString text = decoded.text;
    if (text.isEmpty())
        return contents;
    contents.lineBreak = text.contains(u"\r\n"_s) ? u"\r\n"_s : u"\n"_s;
    contents.endsWithBreak = text.endsWith(u'\n');
    text.replace(u"\r\n"_s, u"\n"_s);
    if (contents.endsWithBreak)
        text.chop(1);
    contents.lines = text.split(u'\n');
    contents.sections = indexSections(contents.lines);
    return contents;
}

TextEncoding IniFile::save(const Contents &contents) const
{
    TextEncoding encoding = contents.encoding;
    QString text = contents.lines.join(contents.lineBreak);
    if (contents.endsWithBreak)
        text += contents.lineBreak;

    std::optional<QByteArray> bytes = TextCodec::encode(text, encoding);
    if (!bytes) {
        // A character that Windows-1252 cannot hold: keep it by moving the file to UTF-8.
        Logger::Send(u"%1: stored as UTF-8 to keep characters that Windows-1252 lacks"_s.arg(m_path));
        encoding = TextEncoding::Utf8Bom;
        bytes = TextCodec::encode(text, encoding);
    } else if (TextCodec::decode(*bytes).text != text) {
        // Windows-1252 bytes that happen to be valid UTF-8 (or to begin like a byte-order mark) would
        // read back as other text once the bytes that told them apart are gone: mark the file as UTF-8.
        Logger::Send(u"%1: stored as UTF-8, as Windows-1252 would read back as other text"_s.arg(m_path));
        encoding = TextEncoding::Utf8Bom;
        bytes = TextCodec::encode(text, encoding);
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw IniWriteError(u"Kan \"%1\" niet schrijven: %2"_s.arg(m_path, file.errorString()));
    // commit() alone misses a write that fails while the buffer is flushed (a full disk):
    // it would rename a cut-off file over the good one. Flush first and check.
    if (file.write(*bytes) != bytes->size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IniWriteError(u"Kan \"%1\" niet schrijven: %2"_s.arg(m_path, reason));
    }
    if (!file.commit())
        throw IniWriteError(u"Kan \"%1\" niet schrijven: %2"_s.arg(m_path, file.errorString()));
    return encoding;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Contents &read = contents();
    const auto range = read.sections.find(QStringView(section));
    if (range == read.sections.end())
        return defaultValue;
    for (qsizetype i = range->second.header + 1; i < range->second.end; ++i) {
        const auto name = keyNameView(read.lines[i]);
        if (name && FoldedEqual()(*name, key))
            return keyLine(read.lines[i])->value;
    }
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString());
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::sectionExists(const QString &section) const
{
    return contents().sections.count(QStringView(section)) > 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    for (const auto &[key, value] : values) {
        if (!isStorableSection(section) || !isStorableKey(key) || hasLineBreak(value) || !isWellFormed(value))
            throw IniWriteError(u"Kan \"%1\" niet schrijven: ongeldige sleutel of waarde voor [%2] %3"_s.arg(
                m_path, section, key));
    }
    if (values.isEmpty())
        return;
    Contents contents;
    try {
        contents = this->contents();
    } catch (const IniReadError &error) {
        throw IniWriteError(u"Kan \"%1\" niet schrijven: %2"_s.arg(m_path, error.reason()));
    }
    for (const auto &[key, value] : values) {
        const QString newLine = key + u'=' + storedValue(value);
        const SectionRange range = findSection(contents.lines, section);
        if (range.header < 0) {
            contents.lines.append(u'[' + section + u']');
            contents.lines.append(newLine);
        } else if (const qsizetype line = findKey(contents.lines, range, key); line >= 0) {
            contents.lines[line] = keyLine(contents.lines[line])->key + u'=' + storedValue(value);
        } else {
            // After the section's last non-blank line, so blank lines between sections stay.
            qsizetype insertAt = range.end;
            while (insertAt - 1 > range.header && contents.lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            contents.lines.insert(insertAt, newLine);
        }
    }
    contents.encoding = save(contents);
    contents.sections = indexSections(contents.lines);
    m_contents = std::move(contents);
}

bool IniFile::canHoldKey(const QString &key)
{
    return isStorableKey(key) && isWellFormed(key);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}
