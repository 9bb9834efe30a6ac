#pragma once

#include "ui/components/MarkGeometry.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

// The drawings of the three loading indicators, as functions of the canvas
// and of the time t (seconds on the shared AnimationClock). All three use the
// mark's 1024-unit grid (MarkGeometry::unit) and three slabs 520 by 96 units
// with a 48-unit radius, left edge at x = 252, tops at 646 (lower), 514
// (middle) and 322 (upper). The upper slab turns about (512, 370).
namespace LoaderGeometry {

enum Slab { Lower = 0, Middle = 1, Upper = 2 };

// A slab at rest, in design units.
QRectF slabRect(int slab);

// The sweep loader's silhouette in pixels: the lower and middle slabs and the
// upper slab turned by -13 degrees (the lifting loader's rest pose).
QPainterPath silhouette(qreal u);

// The sweep band's place in its 1.5 s cycle, 0 <= p < 1.
qreal sweepProgress(double t);
// The light band at progress p on a canvas: `w` wide, b = 170u high, its top
// at (h + b) - (h + 2b) * p. It starts one band height below the canvas and
// has left past the top edge at the end of the cycle.
QRectF sweepBand(const QSizeF& canvas, qreal p);
// Opacity of the still overlay drawn over the silhouette under Reduce Motion.
constexpr qreal sweepStillOpacity = 0.5;

// The inline loader's opacity of one slab at time t: each slab breathes from
// 0.25 to 1 and back over 1.2 s, each lagging the one below by 0.15 s; 1 for
// every slab under Reduce Motion.
qreal inlineOpacity(int slab, double t, bool reduceMotion);
// The inline loader's three slabs (lower, middle, upper; none tilted) in
// `tint` at their opacities.
QList<MarkGeometry::Shape> inlineShapes(const QColor& tint, double t, bool reduceMotion);

// A pose of the lifting loader: where its slabs are. Rest and lifted are the
// two ends; the loader moves between them.
struct LiftPose {
    qreal lowerX;        // left edge of the lower slab
    qreal middleX;       // left edge of the middle slab
    qreal upperY;        // top edge of the upper slab
    qreal upperTilt;     // degrees about (512, 370)
    qreal upperOpacity;
};
LiftPose restPose();    // 252, 252, 322, -13, 1
LiftPose liftedPose();  // 179.2, 314.4, 313.36, -19, 0.85
// The pose a fraction s (0 = rest, 1 = lifted) of the way between them.
LiftPose pose(qreal s);

// Duration of one lift (and of one return), seconds.
constexpr double liftDuration = 0.8;
// The standard ease-in-out timing curve, cubic Bézier (0.42, 0) (0.58, 1),
// for x in 0..1.
qreal easeInOut(qreal x);
// How far lifted the loader is at time t: lifting with the ease-in-out curve
// over 0.8 s from rest, then returning over 0.8 s, repeating (0 at t a
// multiple of 1.6 s, 1 half-way).
qreal liftProgress(double t);

// The lifting loader's slabs in a pose, in drawing order (lower, middle,
// upper on top).
QList<MarkGeometry::Shape> liftingShapes(const LiftPose& pose);

} // namespace LoaderGeometry
