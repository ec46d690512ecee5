#include "desktop/Picture.h"

#include <QPainter>
#include <QStyle>

void Picture::paintEvent(QPaintEvent *event)
{
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemPixmap(&painter, contentsRect(), int(alignment()), picture);
}
