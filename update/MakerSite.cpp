#include "update/MakerSite.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"

using namespace Qt::StringLiterals;

const QString MakerSite::kDefaultAddress = u"https://www.norvex.example"_s;

MakerSite::MakerSite(QString address) : m_address(std::move(address))
{
    while (m_address.endsWith(u'/'))
        m_address.chop(1);
}

MakerSite MakerSite::fromSettings(const QString &programDir)
{
    const IniFile ini(AppPaths::beside(programDir, u"NXMessages.ini"_s));
    QString address;
    try {
        address = ini.readString(u"Maker"_s, u"URL"_s, QString()).trimmed();
    } catch (const IniReadError &error) {
        Logger::Send(error.message());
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
