#pragma once

#include <QFont>
#include <QString>

// The fonts the windows were drawn for (Tahoma, MS Sans Serif), or the nearest one this system has.
// Font matching would hand out any sans font under the old name, often a much wider one.
namespace UiFont {

QFont tahoma(int pixelSize);
QFont msSansSerif(int pixelSize);

} // namespace UiFont
