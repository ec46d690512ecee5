#include "desktop/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace Pictures {

QPixmap pixmap(const QString &name, QSize size)
{
    QSvgRenderer renderer(u":/pictures/%1.svg"_s.arg(name));
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    if (!renderer.isValid())
        return picture;
    QPainter painter(&picture);
    QSize drawn = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    renderer.render(
        &painter,
        QRectF(QPointF((size.width() - drawn.width()) / 2.0, (size.height() - drawn.height()) / 2.0), drawn));
    return picture;
}

QIcon icon(const QString &name)
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(pixmap(name, QSize(side, side)));
    return icon;
}

QIcon programIcon()
{
    return icon(u"program-icon"_s);
}

} // namespace Pictures
