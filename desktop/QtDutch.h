#pragma once

#include <QString>

// Qt's own texts (the standard buttons "Ja", "Nee", "OK", the context menus of edits) in Dutch,
// beside the program's Dutch texts, whatever the user's locale. They come from Debian's package
// qt6-translations-l10n; without it Qt's texts stay English and a log line says why.
namespace QtDutch {

// Installs Qt's Dutch translation from folder (Qt's own translations folder by default).
bool install(const QString &folder = QString());

} // namespace QtDutch
