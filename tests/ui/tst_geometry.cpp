/*
 * Checks the pure geometry behind the marks and loaders with worked numbers. MarkGeometry turns a
 * canvas into a unit and turns Shapes into paths. LoaderGeometry derives sweep bands, cycle
 * progress, slab opacities and lift poses from a time in seconds. AppIcon places the mark on its
 * tile. Shapes live in a 1024-unit design space and are scaled by the unit, and the two helpers
 * measure a path at unit 1.
 */
#include "TestMain.h"

#include "ui/components/AppIcon.h"
#include "ui/components/LoaderGeometry.h"
#include "ui/components/MarkGeometry.h"
#include "ui/components/Palette.h"

#include <cmath>

using MarkGeometry::Shape;

namespace {

// Where a shape's outline reaches, in design units (u = 1).
QRectF bounds(const Shape& s) { return MarkGeometry::path(s, 1.0).boundingRect(); }

// The y of the outline's points near its left and right ends.
std::pair<qreal, qreal> endHeights(const Shape& s)
{
    // Flattening to a polygon turns the rounded ends into plain points that the loop can compare.
    const QPolygonF outline = MarkGeometry::path(s, 1.0).toFillPolygon();
    // Both start at the first point; on an x tie the earlier point is kept.
    QPointF left = outline.first(), right = outline.first();
    for (const QPointF& p : outline) {
        if (p.x() < left.x())
            left = p;
        if (p.x() > right.x())
            right = p;
    }
    // A smaller y is higher on screen, so right < left means the right end sits higher.
    return {left.y(), right.y()};
}

} // namespace

// The loaders' and the marks' geometry and timing rules, as numbers.
class GeometryTest : public QObject {
    Q_OBJECT
private slots:
    // The unit is the shorter side over 1024: 200 by 100 gives 100/1024 ≈ 0.0977, and any zero
    // side gives 0.
    void unitIsTheShorterSide_data()
    {
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<qreal>("unit");
        QTest::addRow("square 1024") << QSizeF(1024, 1024) << 1.0;
        QTest::addRow("square 44") << QSizeF(44, 44) << 44.0 / 1024;
        QTest::addRow("wide") << QSizeF(200, 100) << 100.0 / 1024;
        QTest::addRow("tall") << QSizeF(50, 300) << 50.0 / 1024;
        QTest::addRow("empty") << QSizeF(0, 0) << 0.0;
        QTest::addRow("zero width") << QSizeF(0, 40) << 0.0;
    }

    void unitIsTheShorterSide()
    {
        QFETCH(QSizeF, canvas);
        QFETCH(qreal, unit);
        QCOMPARE(MarkGeometry::unit(canvas), unit);
    }

    void sweepBandPosition_data()
    {
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<qreal>("p");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("height");
        // The band is 170 design units tall: 170·44/1024 ≈ 7.30 on a 44 canvas.
        const qreal b = 170.0 * 44 / 1024;
        QTest::addRow("start: one band below the canvas") << QSizeF(44, 44) << 0.0 << 44 + b << b;
        QTest::addRow("half-way") << QSizeF(44, 44) << 0.5 << 22.0 << b;
        QTest::addRow("end: lower edge at the top") << QSizeF(44, 44) << 1.0 << -b << b;
        const qreal bw = 170.0 * 100 / 1024;
        // The top runs linearly from h+b at p=0 to −b at p=1, so top = (h+b) − (h+2b)p; with h=100
        // and b≈16.60 at p=0.25, that is 116.60 − 33.30 ≈ 83.30.
        QTest::addRow("wide canvas uses its height") << QSizeF(300, 100) << 0.25 << (100 + bw) - (100 + 2 * bw) * 0.25 << bw;
    }

    void sweepBandPosition()
    {
        QFETCH(QSizeF, canvas);
        QFETCH(qreal, p);
        QFETCH(qreal, top);
        QFETCH(qreal, height);
        const QRectF band = LoaderGeometry::sweepBand(canvas, p);
        // Tolerances instead of QCOMPARE absorb rounding in the scaled arithmetic.
        QVERIFY(qAbs(band.top() - top) < 1e-9);
        QVERIFY(qAbs(band.height() - height) < 1e-9);
        // The band always spans the full canvas width from x 0.
        QCOMPARE(band.left(), 0.0);
        QCOMPARE(band.width(), canvas.width());
    }

    void sweepBandStaysOutsideAtTheEnds()
    {
        const QSizeF canvas(44, 44);
        QVERIFY(LoaderGeometry::sweepBand(canvas, 0).top() >= canvas.height());
        // The bottom equals (h+2b)(1−p) = 58.61·0.0001 ≈ 0.0059, so just before the end the band
        // is still barely inside the canvas.
        const QRectF late = LoaderGeometry::sweepBand(canvas, 0.9999);
        QVERIFY(late.bottom() > 0);
        QVERIFY(late.bottom() < 0.01);
    }

    // A 1.5 s cycle: 0.5 s is a third, 3.0 s is exactly two cycles, and −0.375 wraps to 1.125/1.5
    // = 0.75.
    void sweepProgressCycles_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<qreal>("p");
        QTest::addRow("cycle start") << 3.0 << 0.0;
        QTest::addRow("a third") << 0.5 << 1.0 / 3;
        // Half a billion whole cycles plus 1.2 s still gives 0.8, which checks that large times
        // keep their fraction.
        QTest::addRow("late in a later cycle") << 1.5 * 500000000 + 1.2 << 0.8;
        QTest::addRow("negative time") << -0.375 << 0.75;
    }

    void sweepProgressCycles()
    {
        QFETCH(double, t);
        QFETCH(qreal, p);
        QVERIFY2(qAbs(LoaderGeometry::sweepProgress(t) - p) < 1e-6,
                 qPrintable(QString::number(LoaderGeometry::sweepProgress(t))));
    }

    // Opacity is 0.25 + 0.75·(0.5 − 0.5·cos 2πφ) over a 1.2 s cycle, where each slab's phase lags
    // by 0.15 s per slab; the upper slab at t 0 has φ = −0.25 → 0.75, so the cosine is 0 and the
    // opacity is 0.625.
    void inlinePulse_data()
    {
        QTest::addColumn<int>("slab");
        QTest::addColumn<double>("t");
        QTest::addColumn<qreal>("opacity");
        QTest::addRow("lower at cycle start is dimmest") << 0 << 0.0 << 0.25;
        QTest::addRow("lower half-way is full") << 0 << 0.6 << 1.0;
        QTest::addRow("lower at a quarter") << 0 << 0.3 << 0.625;
        QTest::addRow("middle lags 0.15 s") << 1 << 0.75 << 1.0;
        QTest::addRow("upper lags 0.3 s") << 2 << 0.9 << 1.0;
        QTest::addRow("upper at cycle start") << 2 << 0.0 << 0.625;
        QTest::addRow("middle at cycle start") << 1 << 0.0 << 0.25 + 0.75 * (0.5 - 0.5 * std::cos(2 * M_PI * 0.875));
        QTest::addRow("next cycle repeats") << 0 << 1.2 * 1000 + 0.6 << 1.0;
    }

    void inlinePulse()
    {
        QFETCH(int, slab);
        QFETCH(double, t);
        QFETCH(qreal, opacity);
        const qreal got = LoaderGeometry::inlineOpacity(slab, t, false);
        QVERIFY2(qAbs(got - opacity) < 1e-6, qPrintable(QString::number(got)));
        // With the third argument true, every slab is fully opaque at any time.
        QCOMPARE(LoaderGeometry::inlineOpacity(slab, t, true), 1.0);
    }

    void inlineShapesAreFlatSlabsInTint()
    {
        const QList<Shape> shapes = LoaderGeometry::inlineShapes(Qt::red, 0.0, false);
        QCOMPARE(shapes.size(), 3);
        // Inline slabs are 96 tall with radius 48, so their ends are half circles; the tops are
        // listed bottom slab first.
        const qreal tops[] = {646, 514, 322};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(shapes[i].rect, QRectF(252, tops[i], 520, 96));
            QCOMPARE(shapes[i].radius, 48.0);
            QCOMPARE(shapes[i].tilt, 0.0);
            QCOMPARE(shapes[i].color, QColor(Qt::red));
        }
        // The lower slab starts dimmest, matching inlineOpacity at t 0.
        QCOMPARE(shapes[0].opacity, 0.25);
    }

    void liftPoses()
    {
        const auto rest = LoaderGeometry::restPose();
        QCOMPARE(rest.lowerX, 252.0);
        QCOMPARE(rest.middleX, 252.0);
        QCOMPARE(rest.upperY, 322.0);
        QCOMPARE(rest.upperTilt, -13.0);
        QCOMPARE(rest.upperOpacity, 1.0);
        const auto lifted = LoaderGeometry::liftedPose();
        // Lifting moves the lower slab 72.8 left and the middle slab 62.4 right, raises the upper
        // slab by 8.64, and tilts it a further 6°.
        QVERIFY(qAbs(lifted.lowerX - 179.2) < 1e-9);
        QVERIFY(qAbs(lifted.middleX - 314.4) < 1e-9);
        QVERIFY(qAbs(lifted.upperY - 313.36) < 1e-9);
        QCOMPARE(lifted.upperTilt, -19.0);
        QCOMPARE(lifted.upperOpacity, 0.85);
        const auto half = LoaderGeometry::pose(0.5);
        QVERIFY(qAbs(half.lowerX - (252 + 179.2) / 2) < 1e-9);
        QVERIFY(qAbs(half.upperTilt + 16) < 1e-9);
        // Progress 2 gives the lifted tilt, not the −25° that a straight extension would give.
        QCOMPARE(LoaderGeometry::pose(2).upperTilt, -19.0);
    }

    void liftingShapesKeepThePivot()
    {
        const QList<Shape> shapes = LoaderGeometry::liftingShapes(LoaderGeometry::liftedPose());
        QCOMPARE(shapes.size(), 3);
        QCOMPARE(shapes[0].color, Palette::markDeep());
        QCOMPARE(shapes[1].color, Palette::markBlue());
        QCOMPARE(shapes[2].color, Palette::markLight());
        QVERIFY(qAbs(shapes[0].rect.x() - 179.2) < 1e-9);
        QCOMPARE(shapes[0].rect.y(), 646.0);
        QVERIFY(qAbs(shapes[1].rect.x() - 314.4) < 1e-9);
        QCOMPARE(shapes[1].rect.y(), 514.0);
        // The pivot is the upper slab's rest centre: 252+520/2 = 512 and 322+96/2 = 370.
        QCOMPARE(shapes[2].pivot, QPointF(512, 370));
        QCOMPARE(shapes[2].tilt, -19.0);
        QCOMPARE(shapes[2].opacity, 0.85);
        QCOMPARE(shapes[0].tilt, 0.0);
    }

    // A 1.6 s cycle rises to fully lifted at 0.8 s and returns by 1.6 s; the half points at 0.4
    // and 1.2 come from the symmetric easing.
    void liftTiming_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<qreal>("progress");
        QTest::addRow("at rest when a cycle starts") << 0.0 << 0.0;
        QTest::addRow("half-lifted at 0.4 s") << 0.4 << 0.5;
        QTest::addRow("lifted at 0.8 s") << 0.8 << 1.0;
        QTest::addRow("half-returned at 1.2 s") << 1.2 << 0.5;
        QTest::addRow("back at rest at 1.6 s") << 1.6 << 0.0;
        QTest::addRow("a later cycle") << 1.6 * 400000000 + 0.8 << 1.0;
    }

    void liftTiming()
    {
        QFETCH(double, t);
        QFETCH(qreal, progress);
        const qreal got = LoaderGeometry::liftProgress(t);
        QVERIFY2(qAbs(got - progress) < 1e-3, qPrintable(QString::number(got)));
    }

    void easeInOutIsSlowAtBothEnds()
    {
        QCOMPARE(LoaderGeometry::easeInOut(0), 0.0);
        QCOMPARE(LoaderGeometry::easeInOut(1), 1.0);
        QVERIFY(qAbs(LoaderGeometry::easeInOut(0.5) - 0.5) < 1e-3);
        QVERIFY(LoaderGeometry::easeInOut(0.1) < 0.05);
        QVERIFY(LoaderGeometry::easeInOut(0.9) > 0.95);
        // Slow ends (0.1 gives under 0.05) and point symmetry about 0.5: f(0.25) + f(0.75) = 1.
        QVERIFY(qAbs(LoaderGeometry::easeInOut(0.25) + LoaderGeometry::easeInOut(0.75) - 1) < 1e-3);
    }

    void silhouetteIsTheRestPose()
    {
        const QPainterPath shape = LoaderGeometry::silhouette(1.0);
        // The sample points are slab centres: the lower slab 646+48, the middle slab 514+48, and
        // the upper slab's pivot.
        QVERIFY(shape.contains(QPointF(512, 694)));   // lower slab
        QVERIFY(shape.contains(QPointF(512, 562)));   // middle slab
        QVERIFY(shape.contains(QPointF(512, 370)));   // upper slab's centre
        // y 480 lies between the untilted upper slab's bottom (418) and the middle slab's top
        // (514).
        QVERIFY(!shape.contains(QPointF(512, 480)));  // the gap above the middle slab
        QVERIFY(!shape.contains(QPointF(200, 694)));  // left of the slabs
        // The tilt raises the right end: right of centre, the upper slab
        // reaches above its resting top edge.
        QVERIFY(shape.contains(QPointF(740, 300)));
        QVERIFY(!shape.contains(QPointF(280, 300)));
    }

    // Below 18 the mark is three flat slabs; from 18 upward the upper slab tilts −13° and three
    // squares are added. Mark slabs sit 20 units higher than the loader's (626 against 646).
    void markShapesBySize_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("tilt");
        QTest::addRow("icon slot 15: flat, no squares") << 15.0 << 3 << 0.0;
        QTest::addRow("just under 18") << 17.99 << 3 << 0.0;
        QTest::addRow("18: tilted with squares") << 18.0 << 6 << -13.0;
        QTest::addRow("sidebar 22") << 22.0 << 6 << -13.0;
        QTest::addRow("onboarding 64") << 64.0 << 6 << -13.0;
        QTest::addRow("size 0") << 0.0 << 3 << 0.0;
    }

    void markShapesBySize()
    {
        QFETCH(qreal, size);
        QFETCH(int, count);
        QFETCH(qreal, tilt);
        const QList<Shape> shapes = MarkGeometry::markShapes(size);
        QCOMPARE(shapes.size(), count);
        QCOMPARE(shapes[0].rect, QRectF(252, 626, 520, 96));
        QCOMPARE(shapes[1].rect, QRectF(252, 494, 520, 96));
        QCOMPARE(shapes[2].rect, QRectF(252, 322, 520, 96));
        QCOMPARE(shapes[2].tilt, tilt);
        QCOMPARE(shapes[0].color, Palette::markDeep());
        QCOMPARE(shapes[1].color, Palette::markBlue());
        QCOMPARE(shapes[2].color, Palette::markLight());
        if (count == 6) {
            // The squares shrink from 56 to 40 to 28 and fade from 0.75 to 0.5 to 0.3, all in the
            // blue and untilted.
            QCOMPARE(shapes[3].rect, QRectF(378, 196, 56, 56));
            QCOMPARE(shapes[3].radius, 16.0);
            QCOMPARE(shapes[3].opacity, 0.75);
            QCOMPARE(shapes[4].rect, QRectF(512, 152, 40, 40));
            QCOMPARE(shapes[4].radius, 11.0);
            QCOMPARE(shapes[4].opacity, 0.5);
            QCOMPARE(shapes[5].rect, QRectF(622, 196, 28, 28));
            QCOMPARE(shapes[5].radius, 8.0);
            QCOMPARE(shapes[5].opacity, 0.3);
            for (int i = 3; i < 6; ++i) {
                QCOMPARE(shapes[i].color, Palette::markBlue());
                QCOMPARE(shapes[i].tilt, 0.0);
            }
        }
    }

    void tiltRaisesTheRightEndAndClearsTheMiddleSlab()
    {
        const Shape upper = MarkGeometry::markShapes(22)[2];
        const auto [left, right] = endHeights(upper);
        QVERIFY2(right < left, qPrintable(QStringLiteral("left %1 right %2").arg(left).arg(right)));
        // After tilting, the upper slab's lowest point stays above 494, the middle slab's top
        // edge, so the two never overlap.
        QVERIFY(bounds(upper).bottom() < 494);
        // Turning about the slab's own centre keeps the centre in place.
        QVERIFY(qAbs(bounds(upper).center().x() - 512) < 0.5);
        QVERIFY(qAbs(bounds(upper).center().y() - 370) < 0.5);
    }

    void shapesScaleWithTheUnit()
    {
        const Shape lower = MarkGeometry::markShapes(22)[0];
        const QRectF at22 = MarkGeometry::path(lower, 22.0 / 1024).boundingRect();
        // At unit 22/1024 ≈ 0.0215 the left edge is 252·0.0215 ≈ 5.41 and the width is 520·0.0215
        // ≈ 11.17.
        QVERIFY(qAbs(at22.left() - 252 * 22.0 / 1024) < 1e-9);
        QVERIFY(qAbs(at22.width() - 520 * 22.0 / 1024) < 1e-9);
        // A zero unit collapses the path to an empty bounding rectangle.
        QVERIFY(MarkGeometry::path(lower, 0).boundingRect().isEmpty());
    }

    void glyphBars()
    {
        const QList<Shape> bars = MarkGeometry::glyphShapes(Qt::white);
        QCOMPARE(bars.size(), 3);
        // The bars are 94 tall with radius 47 and sit 136 apart; only the top bar is dimmed.
        const qreal tops[] = {620, 484, 348};
        const qreal opacities[] = {1, 1, 0.55};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bars[i].rect, QRectF(256, tops[i], 512, 94));
            QCOMPARE(bars[i].radius, 47.0);
            QCOMPARE(bars[i].tilt, 0.0);
            QCOMPARE(bars[i].opacity, opacities[i]);
        }
        QColor translucent(255, 255, 255, 128);
        // fillColor multiplies the colour's alpha by the opacity: 128/255 ≈ 0.502 times 0.55 ≈
        // 0.276.
        QVERIFY(qAbs(MarkGeometry::glyphShapes(translucent)[2].fillColor().alphaF() - translucent.alphaF() * 0.55) < 1e-3);
    }

    void appIconCentresTheMarkOnItsTile()
    {
        QCOMPARE(AppIcon::tileRect(), QRectF(100, 100, 824, 824));
        // The mark's shapes span 152..722; moved down by the offset their
        // middle is the tile's middle.
        QCOMPARE((152 + 722) / 2.0 + AppIcon::markOffset(), AppIcon::tileRect().center().y());
        const QImage image = AppIcon::image(64);
        QCOMPARE(image.size(), QSize(64, 64));
        // At 64 px the tile starts at about 6.25 px, so (1, 1) falls outside it and (10, 32) falls
        // inside.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);     // outside the rounded tile
        QCOMPARE(image.pixelColor(10, 32).alpha(), 255);  // on the tile
        QVERIFY(!AppIcon::icon().isNull());
        QVERIFY(AppIcon::icon().availableSizes().contains(QSize(256, 256)));
    }
};

MORVANE_TEST_MAIN(GeometryTest)
#include "tst_geometry.moc"
