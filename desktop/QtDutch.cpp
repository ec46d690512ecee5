/*
 * Loads Qt's Dutch qtbase catalogue from a folder and installs it on the application; when the
 * catalogue is absent, it logs why and installs nothing.
 */
#include "desktop/QtDutch.h"

#include "platform/core/Logger.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace QtDutch {

bool install(const QString &folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Parented to the application object, an installed translator lives as long as that object; a
    // failed one is deleted at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Dutch, QLocale::Netherlands), u"qtbase"_s, u"_"_s, from)) {
        Logger::Send(
            u"Qt's Dutch texts are not in %1 (package qt6-translations-l10n): Qt's buttons stay English"_s
                .arg(from));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace QtDutch
