#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's pictures, drawn as SVG in the resources (":/pictures/<name>.svg").
namespace Pictures {

QPixmap pixmap(const QString &name, QSize size);
// An icon in the sizes desktops ask for, from one picture. It is drawn each time a size is asked
// for and holds no pixels itself: the tray and the window manager keep copies of their own.
QIcon icon(const QString &name);
QIcon programIcon();

} // namespace Pictures
