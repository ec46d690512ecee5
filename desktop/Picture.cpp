/*
 * Draws the picture itself instead of through QLabel: the pixmap is rendered in the first paint,
 * dropped on hide, and placed inside the margins by the label's alignment. A factory registered on
 * the first construction makes accessibility report every Picture as a graphic.
 */
#include "desktop/Picture.h"

#include "desktop/Pictures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace {

// Screen readers announce a picture as a graphic, as they do a label that holds one.
QAccessibleInterface *accessiblePicture(const QString &className, QObject *object)
{
    // Returning null for other classes leaves them to Qt's other accessibility factories.
    if (className != QLatin1StringView(Picture::staticMetaObject.className()) || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
}

} // namespace

Picture::Picture(QString art, QSize size, QWidget *parent)
    : ClickableLabel(parent), m_art(std::move(art)), m_size(size)
{
    // The function-local static runs the installation once, however many pictures are built.
    static const bool accessible = (QAccessible::installFactory(accessiblePicture), true);
    Q_UNUSED(accessible);
}

QSize Picture::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int around = 2 * margin();
    // For example, a 48x48 picture with no contents margins and margin 2 asks for 52x52.
    return QSize(m_size.width() + margins.left() + margins.right() + around,
                 m_size.height() + margins.top() + margins.bottom() + around)
        .expandedTo(minimumSize());
}

QSize Picture::minimumSizeHint() const
{
    return sizeHint();
}

void Picture::paintEvent(QPaintEvent *)
{
    // Rendered at m_size, not at the widget's size; any extra room is left around it according to
    // the alignment.
    if (m_pixels.isNull())
        m_pixels = Pictures::pixmap(m_art, m_size);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemPixmap(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())),
                            m_pixels);
    painter.end();
    paintFocusFrame();
}

void Picture::hideEvent(QHideEvent *event)
{
    m_pixels = QPixmap();
    ClickableLabel::hideEvent(event);
}
