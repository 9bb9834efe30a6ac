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

    // Light bars in a dark outline on transparency: the top bar at 0.55 of
    // the alpha, the others opaque, nothing between the outlined bars or
    // around them.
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
        // Between the outlined bars, and outside them.
        QCOMPARE(alphaAt(18, 12), 0);
        QCOMPARE(alphaAt(18, 23), 0);
        QCOMPARE(alphaAt(0, 18), 0);
        QCOMPARE(alphaAt(35, 18), 0);
        QCOMPARE(alphaAt(18, 1), 0);
        QCOMPARE(alphaAt(18, 34), 0);

        // The icon offers the sizes trays ask for, all drawn.
        const QIcon icon = MenuBarIcon::icon();
        QVERIFY(icon.availableSizes().contains(QSize(22, 22)));
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QCOMPARE(qAlpha(icon.pixmap(22, 22).toImage().pixel(11, 11)), 255);
    }

    // On a light panel the outline draws the bars' edges dark; on a dark
    // panel the bars themselves are light: the item reads on both.
    void readableOnLightAndDarkPanels_data()
    {
        QTest::addColumn<QColor>("panel");
        QTest::addRow("light panel") << QColor(245, 245, 245);
        QTest::addRow("dark panel") << QColor(40, 40, 40);
        QTest::addRow("mid-grey panel") << QColor(128, 128, 128);
    }
    void readableOnLightAndDarkPanels()
    {
        QFETCH(QColor, panel);
        for (int side : {16, 22, 24, 32}) {
            QImage shown(side, side, QImage::Format_ARGB32_Premultiplied);
            shown.fill(panel);
            QPainter painter(&shown);
            painter.drawImage(0, 0, MenuBarIcon::image(side));
            painter.end();
            // The strongest lightness step from the panel along the middle
            // column, which crosses all three bars and their outlines.
            int strongest = 0;
            for (int y = 0; y < side; ++y)
                strongest = qMax(strongest, qAbs(qGray(shown.pixel(side / 2, y)) - qGray(panel.rgb())));
            QVERIFY2(strongest >= 80, qPrintable(QStringLiteral("%1 px: step %2").arg(side).arg(strongest)));
        }
    }
};

MORVANE_TEST_MAIN(IconTest)
#include "tst_icon.moc"
