#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// NXMessages.ini, the tray program's settings: every key the window keeps there with its default,
// read once at start and written one key at a time as the window changes it. The window says what
// went wrong (an unreadable file, a failed write); this class reads and writes.
class MessagesSettings
{
public:
    struct Key
    {
        QStringView section;
        QStringView name;
    };
    static constexpr Key kHost{u"Server", u"Host"};
    static constexpr Key kPort{u"Server", u"Port"};
    static constexpr Key kAccess{u"Server", u"Access"};
    static constexpr Key kGroup{u"SDAction", u"Group"};
    static constexpr Key kAddress{u"SDAction", u"Address"};
    static constexpr Key kFunction{u"SDAction", u"Function"};

    // The server's port without settings, and for a port field that holds no number.
    static constexpr quint16 kDefaultPort = 10001;

    // The values, with the defaults of a program without settings.
    struct Values
    {
        QString host = QStringLiteral("192.168.1.151");
        QString port = QString::number(kDefaultPort);
        int group = 15;
        int address = 250;
        QString function = QStringLiteral("Reset");
        QString access = QStringLiteral("6583");
    };

    struct Loaded
    {
        Values values;
        // Why a file that is there could not be read; the values are then the defaults.
        std::optional<QString> unreadable;
    };

    explicit MessagesSettings(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // A file that is there but cannot be read is not opened at all (a pipe would keep the start
    // waiting), and the reader itself refuses what turns out not to be a regular file of a sane size.
    Loaded load() const;
    // Writes one key at once. The file holds the access code: the first write creates it readable
    // by its owner only, and later writes keep the mode it has. Throws IniWriteError.
    void write(const QString &section, const QString &key, const QString &text) const;
    void write(Key key, const QString &text) const
    {
        write(key.section.toString(), key.name.toString(), text);
    }

private:
    QString m_path;
};
