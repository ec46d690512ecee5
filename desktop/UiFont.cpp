/*
 * Picks fonts by trying families in order and taking the first one installed, so the look holds on
 * systems without the named fonts.
 */
#include "desktop/UiFont.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QFont firstInstalled(const QStringList &families, int pixelSize)
{
    const QStringList installed = QFontDatabase::families();
    QFont font;
    for (const QString &family : families) {
        // Matched without regard to case; when no family is installed, the default font's family
        // stays, still at the asked pixel size.
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

namespace UiFont {

QFont tahoma(int pixelSize)
{
    return firstInstalled({u"Tahoma"_s, u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans"_s}, pixelSize);
}

QFont msSansSerif(int pixelSize)
{
    return firstInstalled(
        {u"MS Sans Serif"_s, u"Microsoft Sans Serif"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s}, pixelSize);
}

} // namespace UiFont
