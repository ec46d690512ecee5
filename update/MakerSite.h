#pragma once

#include <QString>
#include <QUrl>

// The maker's web server: its home page, the help pages and the release description.
// The address is fixed in the program; an installer or a test may point it elsewhere with
// the key "URL" in the section "Maker" of NXMessages.ini, which the program only reads.
class MakerSite
{
public:
    static const QString kDefaultAddress;

    explicit MakerSite(QString address = kDefaultAddress);
    // Reads the override from the settings file in programDir, if there is one.
    static MakerSite fromSettings(const QString &programDir);

    QString address() const { return m_address; }
    QUrl home() const;
    // An absolute path on the server, such as "/Software/Update.ini".
    QUrl page(const QString &path) const;

private:
    QString m_address;
};
