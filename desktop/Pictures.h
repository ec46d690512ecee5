#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's pictures, drawn as SVG in the resources (":/pictures/<name>.svg").
namespace Pictures {

QPixmap pixmap(const QString &name, QSize size);
QIcon programIcon();

} // namespace Pictures
