#pragma once

#include "ui/components/MarkGeometry.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;

// The tray item's icon: three horizontal rounded bars centred in the
// rectangle, the top one fainter. Measures are those of an 18-pixel square,
// scaled by s = rectangle width / 18:
//   bars 15 s wide and 3 s high with corners of 1.5 s, 2.4 s apart;
//   left edges at mid x - 7.5 s; together 13.8 s high, centred on mid y;
//   the top bar at 0.55 of the colour's opacity, the other two at 1.
// Trays are dark here, so the item draws the bars in white (tintColor()).
namespace MenuBarIcon {

constexpr qreal designSide = 18.0;

// The bars in pixels (y down), top bar first, in `color`.
QList<MarkGeometry::Shape> bars(const QRectF& rect, const QColor& color);
// Fills the bars into `rect`; returns true (the drawing never fails).
bool draw(QPainter& painter, const QRectF& rect, const QColor& color);

// The colour the tray item draws with.
QColor tintColor();
// One square image of `side` pixels, transparent around the bars.
QImage image(int side, const QColor& color = tintColor());
// The tray icon: images at the sizes trays ask for (16 to 64 pixels).
QIcon icon();

} // namespace MenuBarIcon
