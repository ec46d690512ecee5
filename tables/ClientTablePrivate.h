#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Shared by the source files of ClientTable only.
namespace ClientTablePrivate {

// A field list as written in index definitions and master/detail links: names separated by ';',
// blanks around them and empty parts dropped.
inline QStringList splitFields(const QString &fields)
{
    QStringList names;
    for (const QString &part : fields.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace ClientTablePrivate
