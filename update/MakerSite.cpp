#include "update/MakerSite.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"
#include "platform/core/UnreadableFile.h"

using namespace Qt::StringLiterals;

const QString MakerSite::kDefaultAddress = u"https://www.norvex.example"_s;

MakerSite::MakerSite(QString address) : m_address(std::move(address))
{
    while (m_address.endsWith(u'/'))
        m_address.chop(1);
}

MakerSite MakerSite::fromSettings(const QString &programDir)
{
    const QString path = AppPaths::beside(programDir, u"NXMessages.ini"_s);
    // A file that cannot serve as settings (the main window says so) is not opened: a pipe would
    // hold the start. Its defaults stand, as for a missing file.
    QString address;
    if (!UnreadableFile::reason(path)) {
        try {
            address = IniFile(path).readString(u"Maker"_s, u"URL"_s, QString()).trimmed();
        } catch (const IniReadError &error) {
            Logger::Send(error.message());
        }
    }
    return MakerSite(address.isEmpty() ? kDefaultAddress : address);
}

QUrl MakerSite::home() const
{
    return QUrl(m_address + u'/');
}

QUrl MakerSite::page(const QString &path) const
{
    return QUrl(m_address + (path.startsWith(u'/') ? path : u'/' + path));
}
