/*
 * Renders the tray icon from an 18-unit design scaled to any rectangle. bars() lays out three
 * rounded bars, outline() turns each bar into a ring around it, and draw() fills the rings and
 * then the bars. image() and icon() paint that into transparent squares at several sizes.
 */
#include "menubar/MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace MenuBarIcon {

QList<MarkGeometry::Shape> bars(const QRectF& rect, const QColor& color)
{
    const qreal s = rect.width() / designSide;
    const qreal width = 15 * s;
    const qreal height = 3 * s;
    const qreal gap = 2.4 * s;
    const qreal radius = height / 2;
    const qreal left = rect.center().x() - 7.5 * s;
    // Example with a 36-pixel square: s = 2, so bars are 6 high and 4.8 apart. The stack is 3·6 +
    // 2·4.8 = 27.6 high, so top = 18 − 13.8 = 4.2.
    const qreal top = rect.center().y() - (3 * height + 2 * gap) / 2;
    QList<MarkGeometry::Shape> shapes;
    for (int i = 0; i < 3; ++i) {
        const QRectF bar(left, top + i * (height + gap), width, height);
        shapes << MarkGeometry::Shape{bar, radius, 0, {}, color, i == 0 ? 0.55 : 1.0};
    }
    return shapes;
}

QPainterPath outline(const QRectF& rect)
{
    const qreal width = outlineWidth * rect.width() / designSide;
    QPainterPath ring;
    for (const MarkGeometry::Shape& bar : bars(rect, Qt::white)) {
        QPainterPath outer;
        const QRectF grown = bar.rect.adjusted(-width, -width, width, width);
        outer.addRoundedRect(grown, bar.radius + width, bar.radius + width);
        // Subtracting the bar leaves no dark fill under it, so the translucent top bar does not
        // darken; the rings are united into one path for a single fill.
        ring = ring.united(outer.subtracted(MarkGeometry::path(bar, 1.0)));
    }
    return ring;
}

bool draw(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outline(rect), outlineColor());
    MarkGeometry::paint(painter, bars(rect, color), 1.0);
    return true;
}

QColor tintColor() { return Qt::white; }

QColor outlineColor() { return QColor::fromRgbF(0, 0, 0, 0.6f); }

QImage image(int side, const QColor& color)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    draw(painter, QRectF(0, 0, side, side), color);
    return img;
}

QIcon icon()
{
    QIcon result;
    // QIcon keeps one pixmap per size and hands the tray the best fit.
    for (int side : {16, 18, 20, 22, 24, 32, 36, 44, 48, 64})
        result.addPixmap(QPixmap::fromImage(image(side)));
    return result;
}

} // namespace MenuBarIcon
