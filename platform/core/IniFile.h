#pragma once

#include "platform/core/Error.h"
#include "platform/core/TextCodec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <utility>

// Raised when a settings file is there but cannot be read: it is no regular file, it is larger
// than kMaxFileBytes, or the system refuses it. The message names the file and the reason.
class IniReadError : public Error
{
public:
    IniReadError(const QString &path, const QString &reason);

    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Raised when a value cannot be written; the message names the file and the reason.
class IniWriteError : public Error
{
public:
    using Error::Error;
};

// An INI file with the semantics of the Windows profile functions: section and key names match
// without regard to case, the first match wins, anything missing gives the caller's default, and
// a write changes only its own key's line. The file is read and parsed once, at the first read or
// write, and every key is then answered from memory; a write replaces the file atomically, so a
// crash never leaves half a file. A missing file reads as an empty one; any other file that cannot
// be read raises IniReadError from the read or write that first needs it.
class IniFile
{
public:
    // Far beyond any settings file the program or a person writes.
    static constexpr qint64 kMaxFileBytes = qint64(64) << 20;

    explicit IniFile(QString path);
    // A file object that answers every read with its default, for a file that could not be read.
    static IniFile unread(QString path);

    // Reads the file now unless that was done; throws IniReadError.
    void read() const;

    const QString &fileName() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Whole decimal numbers only; anything else (or a number out of range) gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool sectionExists(const QString &section) const;

    // Throws IniWriteError when the file cannot be read, replaced, or the text cannot be stored.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Several keys of one section in one replacement of the file, each as writeString would write
    // it; nothing is written when one of them cannot be stored.
    void writeStrings(const QString &section, const QList<std::pair<QString, QString>> &values);
    // Whether a key of this name is read back as written (no '=', no leading ';' or '[', no blanks
    // at either end, not empty): callers that take key names from elsewhere check them first.
    static bool canHoldKey(const QString &key);

private:
    // Names hashed and compared without regard to case, as the profile functions match them.
    struct FoldedHash
    {
        std::size_t operator()(QStringView name) const noexcept;
    };
    struct FoldedEqual
    {
        bool operator()(QStringView a, QStringView b) const noexcept;
    };
    // The lines of a section: its header and the line after its last.
    struct IniSectionRange
    {
        qsizetype header = -1;
        qsizetype end = -1;
    };
    using SectionIndex = std::unordered_map<QStringView, IniSectionRange, FoldedHash, FoldedEqual>;

    struct Contents
    {
        QStringList lines;
        TextEncoding encoding = TextEncoding::Utf8;
        QString lineBreak;
        bool endsWithBreak = true;
        // The first section of each name; the names are views of the lines.
        SectionIndex sections;
    };

    static SectionIndex indexSections(const QStringList &lines);

    const Contents &contents() const;
    Contents load() const;
    // Returns the encoding the file was written in.
    TextEncoding save(const Contents &contents) const;

    QString m_path;
    mutable std::optional<Contents> m_contents;
};
