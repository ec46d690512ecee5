#pragma once

#include <QSet>
#include <QString>

namespace projectsync {

// The configuration names of one group (mobile-app or touch-screen) in one transfer. Each name
// becomes a folder and a key of version.ini, where names match without regard to case; so a name
// is refused, before anything is written for it, when it could lead out of the project folder
// (SafeName), when version.ini cannot hold it as a key ('=', a leading ';' or '[', blanks at either
// end), or when it equals an earlier name of the group but for letter case.
class ConfigurationNames
{
public:
    // what: "mobile-app configuration name" or "touch-screen configuration name".
    explicit ConfigurationNames(QString what) : m_what(std::move(what)) {}

    // Throws UnsafeNameError naming the refused name and why.
    void take(const QString &name);

private:
    QString m_what;
    QSet<QString> m_folded; // the names so far, case-folded
};

} // namespace projectsync
