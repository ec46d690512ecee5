/*
 * Loads a style sheet from the resources and applies it to the whole application over the Fusion
 * style; a sheet that cannot be opened only brings an error dialog and changes nothing.
 */
#include "desktop/StyleManager.h"

#include "desktop/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace StyleManager {

bool TrySetStyle(const QString &name, Dialogs &dialogs)
{
    QFile file(u":/styles/%1.qss"_s.arg(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        dialogs.showError(nullptr, u"De stijl \"%1\" kan niet geladen worden."_s.arg(name));
        return false;
    }
    // Fusion draws style sheets the same on every desktop.
    if (QStyle *fusion = QStyleFactory::create(u"Fusion"_s))
        QApplication::setStyle(fusion);
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

} // namespace StyleManager
