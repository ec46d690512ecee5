/*
 * Reads the tray program's settings file into a set of values, each falling back to its default,
 * and writes one key at a time. If UnreadableFile rejects the file, or the file fails while being
 * read, an unread IniFile takes its place. Every lookup then returns its default, and the reason
 * goes back to the caller.
 */
#include "tray/MessagesSettings.h"

#include "platform/core/IniFile.h"
#include "platform/core/UnreadableFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString readString(const IniFile &ini, MessagesSettings::Key key, const QString &defaultValue)
{
    return ini.readString(key.section.toString(), key.name.toString(), defaultValue);
}

int readInteger(const IniFile &ini, MessagesSettings::Key key, int defaultValue)
{
    return ini.readInteger(key.section.toString(), key.name.toString(), defaultValue);
}

} // namespace

MessagesSettings::Loaded MessagesSettings::load() const
{
    // Checked first, so a file that should not be opened is never read.
    std::optional<QString> unreadable = UnreadableFile::reason(m_path);
    IniFile ini = unreadable ? IniFile::unread(m_path) : IniFile(m_path);
    if (!unreadable) {
        try {
            ini.read();
        } catch (const IniReadError &error) {
            unreadable = error.reason();
            ini = IniFile::unread(m_path);
        }
    }
    const Values defaults;
    Values values;
    values.host = readString(ini, kHost, defaults.host);
    values.port = readString(ini, kPort, defaults.port);
    values.group = readInteger(ini, kGroup, defaults.group);
    values.address = readInteger(ini, kAddress, defaults.address);
    values.function = readString(ini, kFunction, defaults.function);
    values.access = readString(ini, kAccess, defaults.access);
    return {values, unreadable};
}

void MessagesSettings::write(const QString &section, const QString &key, const QString &text) const
{
    // A missing file is first created empty with owner-only permissions, and IniFile then writes
    // into it. If the file appears in between, NewOnly makes the open fail instead of truncating
    // it.
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        // A file that cannot be made here is reported by the write below.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            file.close();
    }
    IniFile(m_path).writeString(section, key, text);
}
