#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The shapes of the product mark and its flat glyph, on a grid of 1024 by
// 1024 design units (origin top-left, y down). A canvas of w by h pixels draws
// the grid from its top-left corner at u = min(w, h) / 1024 pixels per unit.
namespace MarkGeometry {

constexpr qreal grid = 1024.0;

// One rounded rectangle of a drawing, in design units. A shape with a tilt is
// turned by `tilt` degrees about `pivot` (positive turns clockwise on screen:
// a negative tilt raises the right end). It is filled with `color` at
// `opacity` times the colour's own alpha.
struct Shape {
    QRectF rect;
    qreal radius = 0;
    qreal tilt = 0;
    QPointF pivot;
    QColor color;
    qreal opacity = 1;

    QColor fillColor() const;
};

// Pixels per design unit for a canvas; 0 for an empty canvas.
qreal unit(const QSizeF& canvas);
// The shape's outline in pixels at `u` pixels per unit.
QPainterPath path(const Shape& shape, qreal u);
// Fills every shape in order (anti-aliased, non-zero winding).
void paint(QPainter& painter, const QList<Shape>& shapes, qreal u);

// Below this size (the view's size field, in points) the mark drops its tilt
// and its three squares.
constexpr qreal markDetailThreshold = 18.0;

// The mark at a view size: lower, middle and upper slab, then, from the
// threshold up, the left, middle and right square.
QList<Shape> markShapes(qreal size);

// The glyph's three bars (lower, middle, upper) in `color`; the upper bar at
// 0.55 of its opacity.
QList<Shape> glyphShapes(const QColor& color);

} // namespace MarkGeometry
