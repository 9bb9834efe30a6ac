/*
 * Converts Shapes in the 1024-unit design grid into pixel paths and fills them. markShapes and
 * glyphShapes build the lists that the canvases pass to paint, together with unit(size()).
 */
#include "ui/components/MarkGeometry.h"

#include "ui/components/Palette.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace MarkGeometry {

QColor Shape::fillColor() const
{
    QColor c = color;
    // Opacity scales the colour's own alpha after clamping: alpha 1 at 0.75 gives 0.75, and an
    // opacity of 1.5 counts as 1.
    c.setAlphaF(float(c.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return c;
}

qreal unit(const QSizeF& canvas)
{
    const qreal side = std::min(canvas.width(), canvas.height());
    // A 1024 by 512 canvas gives u = 0.5; a zero or negative side gives 0.
    return side > 0 ? side / grid : 0.0;
}

QPainterPath path(const Shape& shape, qreal u)
{
    QPainterPath p;
    // Scaling is about the origin, so on a non-square canvas the spare room is left to the right
    // or below.
    const QRectF r(shape.rect.x() * u, shape.rect.y() * u, shape.rect.width() * u, shape.rect.height() * u);
    p.addRoundedRect(r, shape.radius * u, shape.radius * u);
    // Only an exact zero tilt skips the turn, leaving the default pivot unread.
    if (shape.tilt == 0)
        return p;
    // The pivot is scaled to pixels before use, because the path is already in pixels.
    const QPointF pivot = shape.pivot * u;
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(shape.tilt);
    turn.translate(-pivot.x(), -pivot.y());
    return turn.map(p);
}

void paint(QPainter& painter, const QList<Shape>& shapes, qreal u)
{
    // With u = 0 nothing is drawn, so an empty canvas stays blank.
    if (u <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Shape& s : shapes) {
        QPainterPath p = path(s, u);
        p.setFillRule(Qt::WindingFill);
        painter.fillPath(p, s.fillColor());
    }
}

QList<Shape> markShapes(qreal size)
{
    // The threshold is inclusive: 18 is detailed, 17.9 is not.
    const bool detailed = size >= markDetailThreshold;
    const QPointF pivot(512, 370);
    // Slab tops here (626, 494) differ from LoaderGeometry's (646, 514).
    QList<Shape> shapes = {
        {QRectF(252, 626, 520, 96), 48, 0, {}, Palette::markDeep(), 1},
        {QRectF(252, 494, 520, 96), 48, 0, {}, Palette::markBlue(), 1},
        {QRectF(252, 322, 520, 96), 48, detailed ? -13.0 : 0.0, pivot, Palette::markLight(), 1},
    };
    if (detailed) {
        shapes << Shape{QRectF(378, 196, 56, 56), 16, 0, {}, Palette::markBlue(), 0.75}
               << Shape{QRectF(512, 152, 40, 40), 11, 0, {}, Palette::markBlue(), 0.5}
               << Shape{QRectF(622, 196, 28, 28), 8, 0, {}, Palette::markBlue(), 0.3};
    }
    return shapes;
}

QList<Shape> glyphShapes(const QColor& color)
{
    return {
        {QRectF(256, 620, 512, 94), 47, 0, {}, color, 1},
        {QRectF(256, 484, 512, 94), 47, 0, {}, color, 1},
        {QRectF(256, 348, 512, 94), 47, 0, {}, color, 0.55},
    };
}

} // namespace MarkGeometry
