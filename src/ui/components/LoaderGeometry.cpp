/*
 * Turns a time in seconds into the drawings of the three loaders. Each repeating motion maps t to
 * a fraction of its cycle through positiveMod, so negative times still land in range. The slabs
 * become MarkGeometry::Shape values in design units, and MarkGeometry scales and fills them. The
 * lifting loader blends restPose and liftedPose through pose, driven by liftProgress. The sweep
 * loader's silhouette reuses the lifting shapes at rest.
 */
#include "ui/components/LoaderGeometry.h"

#include "ui/components/Palette.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace LoaderGeometry {
namespace {

constexpr qreal kSlabX = 252;
constexpr qreal kSlabWidth = 520;
constexpr qreal kSlabHeight = 96;
constexpr qreal kSlabRadius = 48;
// Indexed by the Slab enum (Lower 0, Middle 1, Upper 2), so the array order must match it.
constexpr qreal kSlabTops[] = {646, 514, 322};
const QPointF kPivot(512, 370);

constexpr double kSweepCycle = 1.5;
constexpr qreal kSweepBandUnits = 170;
constexpr double kInlineCycle = 1.2;
constexpr double kInlineLag = 0.15;

// x mod m in [0, m), also for negative x.
double positiveMod(double x, double m)
{
    // std::fmod keeps the sign of x, so for example fmod(-0.3, 1.5) = -0.3, which is shifted to
    // 1.2.
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

MarkGeometry::Shape slab(qreal x, qreal y, const QColor& color, qreal opacity = 1, qreal tilt = 0)
{
    // The pivot is always set, but MarkGeometry::path reads it only when tilt is non-zero.
    return {QRectF(x, y, kSlabWidth, kSlabHeight), kSlabRadius, tilt, kPivot, color, opacity};
}

qreal lerp(qreal a, qreal b, qreal s) { return a + (b - a) * s; }

} // namespace

// An out-of-range index is clamped: -1 gives the lower slab and 5 gives the upper.
QRectF slabRect(int i) { return QRectF(kSlabX, kSlabTops[std::clamp(i, 0, 2)], kSlabWidth, kSlabHeight); }

QPainterPath silhouette(qreal u)
{
    QPainterPath all;
    // With winding fill, the overlapping slab outlines join into one solid area instead of
    // cancelling where they overlap.
    all.setFillRule(Qt::WindingFill);
    // Only the outlines are used here; the colours and opacities of the lifting shapes are
    // dropped.
    for (const MarkGeometry::Shape& s : liftingShapes(restPose()))
        all.addPath(MarkGeometry::path(s, u));
    return all;
}

qreal sweepProgress(double t) { return positiveMod(t, kSweepCycle) / kSweepCycle; }

QRectF sweepBand(const QSizeF& canvas, qreal p)
{
    const qreal u = MarkGeometry::unit(canvas);
    const qreal b = kSweepBandUnits * u;
    const qreal h = canvas.height();
    // On a 1024-px square, u = 1, b = 170 and h = 1024: at p = 0 the top is at 1194 (below the
    // canvas); at p = 1 it is at -170, so the band's bottom meets the top edge.
    const qreal y = (h + b) - (h + 2 * b) * p;
    return QRectF(0, y, canvas.width(), b);
}

qreal inlineOpacity(int slab, double t, bool reduceMotion)
{
    if (reduceMotion)
        return 1.0;
    // For the upper slab at t = 0: (0 - 0.3) mod 1.2 = 0.9, so f = 0.75, cos(1.5π) = 0 and the
    // opacity is 0.625.
    const double f = positiveMod(t - kInlineLag * slab, kInlineCycle) / kInlineCycle;
    return 0.25 + 0.75 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * f));
}

QList<MarkGeometry::Shape> inlineShapes(const QColor& tint, double t, bool reduceMotion)
{
    QList<MarkGeometry::Shape> shapes;
    for (int i = Lower; i <= Upper; ++i)
        shapes << slab(kSlabX, kSlabTops[i], tint, inlineOpacity(i, t, reduceMotion));
    return shapes;
}

LiftPose restPose() { return {252, 252, 322, -13, 1}; }

LiftPose liftedPose()
{
    // Offsets: 0.14 and 0.12 of the slab width, 0.09 of its height.
    return {252 - 0.14 * kSlabWidth, 252 + 0.12 * kSlabWidth, 322 - 0.09 * kSlabHeight, -19, 0.85};
}

LiftPose pose(qreal s)
{
    // Clamping stops an overshooting s from extrapolating past the lifted pose.
    s = std::clamp(s, 0.0, 1.0);
    const LiftPose a = restPose();
    const LiftPose b = liftedPose();
    return {lerp(a.lowerX, b.lowerX, s), lerp(a.middleX, b.middleX, s), lerp(a.upperY, b.upperY, s),
            lerp(a.upperTilt, b.upperTilt, s), lerp(a.upperOpacity, b.upperOpacity, s)};
}

qreal easeInOut(qreal x)
{
    // The function-local static builds the curve once, on the first call.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(std::clamp(x, 0.0, 1.0));
}

qreal liftProgress(double t)
{
    const double phase = positiveMod(t, 2 * liftDuration);
    // A triangle wave: t = 0.4 gives x = 0.5, t = 0.8 gives 1, and t = 1.2 gives 2 - 1.5 = 0.5
    // again.
    const double x = phase < liftDuration ? phase / liftDuration : 2.0 - phase / liftDuration;
    return easeInOut(x);
}

QList<MarkGeometry::Shape> liftingShapes(const LiftPose& p)
{
    // List order is paint order, so the upper slab is drawn over the other two.
    return {
        slab(p.lowerX, kSlabTops[Lower], Palette::markDeep()),
        slab(p.middleX, kSlabTops[Middle], Palette::markBlue()),
        slab(kSlabX, p.upperY, Palette::markLight(), p.upperOpacity, p.upperTilt),
    };
}

} // namespace LoaderGeometry
