#include "TestMain.h"

#include "menubar/MenuBarIcon.h"

#include <QPainter>

// The tray icon's bars as numbers, and as drawn.
class IconTest : public QObject {
    Q_OBJECT
private slots:
    void barsScaleWithTheWidthAndStayCentred_data()
    {
        QTest::addColumn<QRectF>("rect");
        // Each bar: left, top, width, height (y down), radius.
        QTest::addColumn<QList<qreal>>("tops");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("radius");
        // 18 x 18: bars at 2.1, 7.5 and 12.9, each 15 x 3 from x 1.5.
        QTest::addRow("18 px square") << QRectF(0, 0, 18, 18) << QList<qreal>{2.1, 7.5, 12.9} << 1.5 << 15.0
                                      << 3.0 << 1.5;
        // 36 x 36: every measure doubled.
        QTest::addRow("36 px square") << QRectF(0, 0, 36, 36) << QList<qreal>{4.2, 15.0, 25.8} << 3.0 << 30.0
                                      << 6.0 << 3.0;
        // A 36-wide rectangle elsewhere and taller: scaled by width, centred on
        // the rectangle's middle (x 28, y 40).
        QTest::addRow("36 x 40 at (10, 20)") << QRectF(10, 20, 36, 40) << QList<qreal>{26.2, 37.0, 47.8} << 13.0
                                             << 30.0 << 6.0 << 3.0;
    }

    void barsScaleWithTheWidthAndStayCentred()
    {
        QFETCH(QRectF, rect);
        QFETCH(QList<qreal>, tops);
        QFETCH(qreal, left);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, radius);

        const QList<MarkGeometry::Shape> bars = MenuBarIcon::bars(rect, Qt::white);
        QCOMPARE(bars.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const MarkGeometry::Shape& bar = bars.at(i);
            QCOMPARE(bar.rect.left(), left);
            QCOMPARE(bar.rect.top(), tops.at(i));
            QCOMPARE(bar.rect.width(), width);
            QCOMPARE(bar.rect.height(), height);
            QCOMPARE(bar.radius, radius);
            QCOMPARE(bar.tilt, 0.0);
        }
        // The top bar is the faint one; the stack is centred on the middle.
        QCOMPARE(bars.at(0).opacity, 0.55);
        QCOMPARE(bars.at(1).opacity, 1.0);
        QCOMPARE(bars.at(2).opacity, 1.0);
        QCOMPARE((bars.at(0).rect.top() + bars.at(2).rect.bottom()) / 2, rect.center().y());
        QCOMPARE(bars.at(0).rect.center().x(), rect.center().x());
    }

    // Light bars on transparency: the top bar at 0.55 of the alpha, the others
    // opaque, nothing between the bars or around them.
    void imageIsLightBarsOnTransparency()
    {
        const QImage img = MenuBarIcon::image(36);
        QCOMPARE(img.size(), QSize(36, 36));
        const auto alphaAt = [&](int x, int y) { return qAlpha(img.pixel(x, y)); };
        const auto whiteAt = [&](int x, int y) {
            const QColor c = QColor::fromRgba(img.pixel(x, y)).toRgb();
            return c.red() == c.alpha() && c.green() == c.alpha() && c.blue() == c.alpha(); // premultiplied white
        };
        // Middles of the three bars (y 7.2, 18, 28.8 at x 18).
        QVERIFY(qAbs(alphaAt(18, 7) - 140) <= 2); // 0.55 * 255
        QCOMPARE(alphaAt(18, 18), 255);
        QCOMPARE(alphaAt(18, 28), 255);
        QVERIFY(whiteAt(18, 7));
        QVERIFY(whiteAt(18, 18));
        // Between the bars, and outside them.
        QCOMPARE(alphaAt(18, 12), 0);
        QCOMPARE(alphaAt(18, 23), 0);
        QCOMPARE(alphaAt(1, 18), 0);
        QCOMPARE(alphaAt(34, 18), 0);
        QCOMPARE(alphaAt(18, 1), 0);
        QCOMPARE(alphaAt(18, 34), 0);

        // The icon offers the sizes trays ask for, all drawn.
        const QIcon icon = MenuBarIcon::icon();
        QVERIFY(icon.availableSizes().contains(QSize(22, 22)));
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QCOMPARE(qAlpha(icon.pixmap(22, 22).toImage().pixel(11, 11)), 255);
    }
};

MORVANE_TEST_MAIN(IconTest)
#include "tst_icon.moc"
