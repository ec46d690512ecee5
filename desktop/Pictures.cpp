/*
 * Renders named SVG resources into transparent pixmaps of a requested size, keeping the aspect
 * ratio and centring the drawing. Icons wrap the same rendering in an icon engine that draws each
 * requested size on demand.
 */
#include "desktop/Pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

class PictureIconEngine : public QIconEngine
{
public:
    explicit PictureIconEngine(QString name) : m_name(std::move(name)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap drawn = Pictures::pixmap(m_name, size);
        // Disabled and selected looks come from the style, as for any icon of given pictures.
        if (mode == QIcon::Normal || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return drawn;
        QStyleOption option;
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        // These are the sizes the engine advertises, but pixmap still draws any size it is asked
        // for.
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new PictureIconEngine(m_name); }
    QString key() const override { return u"NorvexPicture"_s; }
    // The icon is never null, even without its SVG, because pixmap then returns a transparent
    // picture.
    bool isNull() override { return false; }

private:
    QString m_name;
};

} // namespace

namespace Pictures {

QPixmap pixmap(const QString &name, QSize size)
{
    QSvgRenderer renderer(u":/pictures/%1.svg"_s.arg(name));
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    // A missing or unreadable SVG gives a fully transparent pixmap of the asked size rather than
    // an error.
    if (!renderer.isValid())
        return picture;
    QPainter painter(&picture);
    // For example, a 100x50 SVG asked at 32x32 is drawn 32x16, starting 8 pixels from the top.
    QSize drawn = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    renderer.render(
        &painter,
        QRectF(QPointF((size.width() - drawn.width()) / 2.0, (size.height() - drawn.height()) / 2.0), drawn));
    return picture;
}

QIcon icon(const QString &name)
{
    return QIcon(new PictureIconEngine(name));
}

QIcon programIcon()
{
    return icon(u"program-icon"_s);
}

} // namespace Pictures
