#pragma once

#include "platform/core/Error.h"
#include "platform/core/TextCodec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Raised when a value cannot be written; the message names the file and the reason.
class IniWriteError : public Error
{
public:
    using Error::Error;
};

// An INI file with the semantics of the Windows profile functions: section and key names match
// without regard to case, the first match wins, anything missing gives the caller's default, and
// a write changes only its own key's line. Every call reads the file afresh, as the profile
// functions do; a write replaces the file atomically, so a crash never leaves half a file.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString &fileName() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Whole decimal numbers only; anything else (or a number out of range) gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool sectionExists(const QString &section) const;

    // Throws IniWriteError when the file cannot be replaced or the text cannot be stored.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Several keys of one section in one replacement of the file, each as writeString would write
    // it; nothing is written when one of them cannot be stored.
    void writeStrings(const QString &section, const QList<std::pair<QString, QString>> &values);
    // Whether a key of this name is read back as written (no '=', no leading ';' or '[', no blanks
    // at either end, not empty): callers that take key names from elsewhere check them first.
    static bool canHoldKey(const QString &key);

private:
    struct Contents
    {
        QStringList lines;
        TextEncoding encoding = TextEncoding::Utf8;
        QString lineBreak;
        bool endsWithBreak = true;
    };

    Contents load() const;
    void save(const Contents &contents) const;

    QString m_path;
};
