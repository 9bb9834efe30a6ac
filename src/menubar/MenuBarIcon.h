#pragma once

#include "ui/components/MarkGeometry.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The tray item's icon: three horizontal rounded bars centred in the
// rectangle, the top one fainter. Measures are those of an 18-pixel square,
// scaled by s = rectangle width / 18:
//   bars 15 s wide and 3 s high with corners of 1.5 s, 2.4 s apart;
//   left edges at mid x - 7.5 s; together 13.8 s high, centred on mid y;
//   the top bar at 0.55 of the colour's opacity, the other two at 1.
// The bars are white (tintColor()) inside a dark outline 0.75 s wide
// (outlineColor()), so the item reads on dark and on light panels alike.
namespace MenuBarIcon {

constexpr qreal designSide = 18.0;
constexpr qreal outlineWidth = 0.75; // in design units

// The bars in pixels (y down), top bar first, in `color`.
QList<MarkGeometry::Shape> bars(const QRectF& rect, const QColor& color);
// The outline around the bars in `rect`: each bar grown by the outline's
// width, less the bar itself.
QPainterPath outline(const QRectF& rect);
// Fills the outline and the bars into `rect`; returns true (the drawing never
// fails).
bool draw(QPainter& painter, const QRectF& rect, const QColor& color);

// The colour the tray item draws the bars with, and their outline's.
QColor tintColor();
QColor outlineColor();
// One square image of `side` pixels, transparent around the bars.
QImage image(int side, const QColor& color = tintColor());
// The tray icon: images at the sizes trays ask for (16 to 64 pixels).
QIcon icon();

} // namespace MenuBarIcon
