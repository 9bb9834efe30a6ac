/*
 * Checks the colour, font, animation and button values the UI reads, both from C++ and through QML
 * bindings. Colours are compared channel by channel within 1e-4 through compareRgb. Fonts are
 * checked both as asked for and as QFontInfo resolves them against the font database. A QmlHarness
 * loads small inline QML sources to confirm that the QML singletons give the same values as the
 * C++ calls. Each slot builds what it needs itself, so no state carries from one slot to the next.
 */
#include "TestMain.h"

#include "QmlHarness.h"

#include "ui/components/ButtonStyle.h"
#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

// The palette's entries, the application's fonts and the button looks.
class PaletteTest : public QObject {
    Q_OBJECT
private:
    // Passes only when all four float channels, alpha included, lie within 1e-4 of the expected
    // values. The failure message prints the four channels actually held. A failing QVERIFY2
    // returns from this helper only: the calling slot keeps running, but the failure is still
    // recorded.
    static void compareRgb(const QColor& c, double r, double g, double b, double a = 1.0)
    {
        QVERIFY2(qAbs(c.redF() - r) < 1e-4 && qAbs(c.greenF() - g) < 1e-4 && qAbs(c.blueF() - b) < 1e-4
                     && qAbs(c.alphaF() - a) < 1e-4,
                 qPrintable(QStringLiteral("got %1 %2 %3 %4").arg(c.redF()).arg(c.greenF()).arg(c.blueF()).arg(c.alphaF())));
    }

private slots:
    void colours_data()
    {
        // Each row pairs one palette colour with its expected red, green, blue and alpha as
        // floats. The rows whose names give a number are plain white, and only their alpha is
        // below 1.
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("a");
        QTest::addRow("background") << Palette::background() << 0.11 << 0.11 << 0.118 << 1.0;
        QTest::addRow("sidebar") << Palette::sidebar() << 0.137 << 0.137 << 0.149 << 1.0;
        QTest::addRow("panel fill is white at 0.04") << Palette::panelFill() << 1.0 << 1.0 << 1.0 << 0.04;
        QTest::addRow("separator is white at 0.08") << Palette::separator() << 1.0 << 1.0 << 1.0 << 0.08;
        QTest::addRow("row separator is white at 0.06") << Palette::rowSeparator() << 1.0 << 1.0 << 1.0 << 0.06;
        QTest::addRow("text primary") << Palette::textPrimary() << 0.949 << 0.949 << 0.957 << 1.0;
        QTest::addRow("text secondary") << Palette::textSecondary() << 0.647 << 0.647 << 0.667 << 1.0;
        QTest::addRow("text subtitle") << Palette::textSubtitle() << 0.596 << 0.596 << 0.616 << 1.0;
        QTest::addRow("text tertiary") << Palette::textTertiary() << 0.541 << 0.541 << 0.561 << 1.0;
        QTest::addRow("accent") << Palette::accent() << 0.039 << 0.518 << 1.0 << 1.0;
        QTest::addRow("success") << Palette::success() << 0.188 << 0.82 << 0.345 << 1.0;
        QTest::addRow("warning") << Palette::warning() << 1.0 << 0.624 << 0.039 << 1.0;
        QTest::addRow("chart1") << Palette::chart1() << 0.224 << 0.529 << 0.898 << 1.0;
        QTest::addRow("chart2") << Palette::chart2() << 0.851 << 0.349 << 0.149 << 1.0;
        QTest::addRow("chart3") << Palette::chart3() << 0.098 << 0.62 << 0.439 << 1.0;
        QTest::addRow("chart4") << Palette::chart4() << 0.788 << 0.522 << 0.0 << 1.0;
        QTest::addRow("chart5") << Palette::chart5() << 0.835 << 0.318 << 0.506 << 1.0;
        QTest::addRow("chart6 is a pure green") << Palette::chart6() << 0.0 << 0.514 << 0.0 << 1.0;
        QTest::addRow("chart7") << Palette::chart7() << 0.565 << 0.522 << 0.914 << 1.0;
        QTest::addRow("chart8") << Palette::chart8() << 0.902 << 0.404 << 0.404 << 1.0;
        QTest::addRow("chart9") << Palette::chart9() << 0.443 << 0.443 << 0.463 << 1.0;
        QTest::addRow("chart10") << Palette::chart10() << 0.298 << 0.298 << 0.318 << 1.0;
        QTest::addRow("mark deep") << Palette::markDeep() << 0.106 << 0.18 << 0.549 << 1.0;
        QTest::addRow("mark blue") << Palette::markBlue() << 0.18 << 0.42 << 1.0 << 1.0;
        QTest::addRow("mark light") << Palette::markLight() << 0.561 << 0.706 << 1.0 << 1.0;
        QTest::addRow("sweep base") << Palette::sweepBase() << 0.169 << 0.227 << 0.369 << 1.0;
        QTest::addRow("sweep glow") << Palette::sweepGlow() << 0.498 << 0.69 << 1.0 << 1.0;
    }

    void colours()
    {
        QFETCH(QColor, colour);
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);
        QFETCH(double, a);
        // Checked before the channels because redF() and its siblings convert a colour held in
        // another spec. Without this check, a colour stored as HSV with the right values would
        // still pass compareRgb.
        QCOMPARE(colour.spec(), QColor::Rgb);
        compareRgb(colour, r, g, b, a);
    }

    void greysAreDistinctAndOrdered()
    {
        // Subtitle lies strictly between secondary and tertiary.
        QVERIFY(Palette::textSecondary().redF() > Palette::textSubtitle().redF());
        // Red alone is enough to order the greys, because each grey has a different red channel:
        // 0.647 > 0.596 > 0.541.
        QVERIFY(Palette::textSubtitle().redF() > Palette::textTertiary().redF());
        // The chart list holds exactly ten colours, with chart1 first and chart10 last.
        QCOMPARE(Palette::chartColors().size(), 10);
        QCOMPARE(Palette::chartColors().first(), Palette::chart1());
        QCOMPARE(Palette::chartColors().last(), Palette::chart10());
        // Two separate calls must give equal colours.
        QCOMPARE(Palette::accent(), Palette::accent());
    }

    void fonts()
    {
        const QFont row = Palette::rowTitleFont();
        // These lines check the family, pixel size and weight as requested. The QFontInfo checks
        // below then show that the font database matched the requested family and style.
        QCOMPARE(row.family(), QStringLiteral("Lato"));
        QCOMPARE(row.pixelSize(), 13);
        QCOMPARE(row.weight(), QFont::Medium);
        const QFont pane = Palette::paneTitleFont();
        QCOMPARE(pane.pixelSize(), 17);
        QCOMPARE(pane.weight(), QFont::DemiBold);
        // The faces resolve to the loaded files, not to a substitute.
        QCOMPARE(QFontInfo(row).family(), QStringLiteral("Lato"));
        QCOMPARE(QFontInfo(row).styleName(), QStringLiteral("Medium"));
        QCOMPARE(QFontInfo(pane).styleName(), QStringLiteral("Semibold"));
        // The monospaced face asked for at 12 px must resolve to its own family and not to a
        // fallback.
        QCOMPARE(QFontInfo(Fonts::mono(12)).family(), QStringLiteral("Noto Sans Mono"));
        // The application default font must use the same family and 13 px size as the row titles.
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Lato"));
        QCOMPARE(QGuiApplication::font().pixelSize(), 13);
        // The icon font only has to be registered with the database; no glyph is drawn here.
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
    }

    void digitsHaveEqualWidths_data()
    {
        // Weights go into an int column and are passed back to Fonts::text as ints.
        QTest::addColumn<int>("weight");
        QTest::addRow("regular") << int(QFont::Normal);
        QTest::addRow("medium") << int(QFont::Medium);
        QTest::addRow("semibold") << int(QFont::DemiBold);
        QTest::addRow("bold") << int(QFont::Bold);
    }

    void digitsHaveEqualWidths()
    {
        QFETCH(int, weight);
        const QFontMetricsF metrics(Fonts::text(13, weight));
        // The width of "1111" is the reference. Every other digit string must match it exactly, so
        // a digit with a different advance at this weight fails the row.
        const qreal one = metrics.horizontalAdvance(QStringLiteral("1111"));
        for (const char* digits : {"0000", "2222", "4444", "7777", "8888", "1234", "9075"})
            QCOMPARE(metrics.horizontalAdvance(QString::fromLatin1(digits)), one);
    }

    // Half-pixel sizes are asked for as written, in C++ and from QML: the
    // font carries the fractional size (as a point size at the screen's
    // logical resolution) instead of a whole pixel size. (Qt 6.4's font
    // database still resolves it to whole pixels when it draws; later Qt
    // versions draw it as asked.)
    void fractionalSizesAreAskedForAsWritten_data()
    {
        QTest::addColumn<bool>("mono");
        QTest::addColumn<qreal>("size");
        QTest::addRow("lead paragraph 13.5") << false << 13.5;
        QTest::addRow("detail 10.5") << false << 10.5;
        QTest::addRow("explanation 11.5") << false << 11.5;
        QTest::addRow("monospaced folder line 10.5") << true << 10.5;
    }
    void fractionalSizesAreAskedForAsWritten()
    {
        QFETCH(bool, mono);
        QFETCH(qreal, size);
        // The screen's logical dpi is rounded before use. pixels() turns the point size back into
        // pixels: at 96 dpi, 13.5 px is 10.125 pt, and 10.125 * 96 / 72 = 13.5.
        const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
        auto pixels = [&](const QFont& font) { return font.pointSizeF() * dpi / 72.0; };
        const QFont font = mono ? Fonts::mono(size) : Fonts::text(size);
        // A pixel size of -1 means no pixel size was set, so the size is held only as a point
        // size.
        QCOMPARE(font.pixelSize(), -1);
        QCOMPARE(pixels(font), size);
        // A whole size stays a pixel size.
        QCOMPARE((mono ? Fonts::mono(std::ceil(size)) : Fonts::text(std::ceil(size))).pixelSize(), int(std::ceil(size)));

        // %1 becomes Fonts.mono or Fonts.text and %2 the size, giving for example `font:
        // Fonts.text(13.5)` in the Text item.
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(QStringLiteral(R"(
import Morvane
import QtQuick
Text { text: "Library/Caches 1234567890"; font: %1(%2) }
)").arg(mono ? QStringLiteral("Fonts.mono") : QStringLiteral("Fonts.text")).arg(size).toUtf8(),
                                          {}, QSize(300, 40));
        QVERIFY(root);
        // The font the Text item ends up with must carry the same fractional size as the C++ call.
        QCOMPARE(pixels(root->property("font").value<QFont>()), size);
    }

    void chartAnimation()
    {
        // The value is in milliseconds, since the QML test below binds it straight to a
        // NumberAnimation duration.
        QCOMPARE(Palette::chartAnimationDuration(), 1600);
        const QEasingCurve curve = Palette::chartAnimationEasing();
        QCOMPARE(curve.valueForProgress(0.0), 0.0);
        QCOMPARE(curve.valueForProgress(1.0), 1.0);
        // Ease-out: fast at the start, well ahead of linear half-way.
        QVERIFY(curve.valueForProgress(0.5) > 0.65);
        // At 10% of the time the curve is already past 15%, so it starts out steeper than linear.
        QVERIFY(curve.valueForProgress(0.1) > 0.15);
    }

    void buttonLooks()
    {
        // Heights and paddings are whole points, while the corner radius is a real number.
        QCOMPARE(ButtonStyle::primaryHeight(), 30);
        QCOMPARE(ButtonStyle::secondaryHeight(), 28);
        QCOMPARE(ButtonStyle::primaryPadding(), 16);
        QCOMPARE(ButtonStyle::secondaryPadding(), 12);
        QCOMPARE(ButtonStyle::cornerRadius(), 6.0);
        QCOMPARE(ButtonStyle::primaryFont().weight(), QFont::DemiBold);
        QCOMPARE(ButtonStyle::primaryFont().pixelSize(), 13);
        QCOMPARE(ButtonStyle::secondaryFont().weight(), QFont::Normal);
        QCOMPARE(ButtonStyle::primaryTextColor(), QColor(Qt::white));
        QCOMPARE(ButtonStyle::secondaryTextColor(), Palette::textPrimary());
        // The enabled fill has the same channels as the accent colour. The disabled fill has the
        // same channels at alpha 0.4.
        compareRgb(ButtonStyle::primaryFill(true), 0.039, 0.518, 1.0, 1.0);
        compareRgb(ButtonStyle::primaryFill(false), 0.039, 0.518, 1.0, 0.4);
        compareRgb(ButtonStyle::secondaryOutlineColor(), 1, 1, 1, 0.2);
        // Opacity is exactly 1 with false and below 1 with true. The secondary button's opacity
        // goes the other way on its first argument.
        QCOMPARE(ButtonStyle::primaryOpacity(false), 1.0);
        QVERIFY(ButtonStyle::primaryOpacity(true) < 1.0);
        QCOMPARE(ButtonStyle::secondaryOpacity(true, false), 1.0);
        QVERIFY(ButtonStyle::secondaryOpacity(false, false) < 1.0);
    }

    void qmlReadsTheSingletons()
    {
        QmlHarness qml;
        // The animation's duration and easing are bound to Theme values, and `running: false`
        // keeps it still. Only the bindings themselves are exercised.
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Rectangle {
    color: Theme.background
    property font rowFont: Theme.rowTitleFont
    property color chartSix: Theme.chartColors[5]
    property string mono: Fonts.monoFamily
    property real eased: 0
    NumberAnimation on eased {
        from: 0; to: 1
        duration: Theme.chartAnimationDuration
        easing: Theme.chartAnimationEasing
        running: false
    }
}
)",
                                          {}, QSize(20, 20));
        QVERIFY(root);
        QCOMPARE(root->property("rowFont").value<QFont>().pixelSize(), 13);
        // Index 5 is the sixth entry of the chart list.
        QCOMPARE(root->property("chartSix").value<QColor>(), Palette::chart6());
        QCOMPARE(root->property("mono").toString(), QStringLiteral("Noto Sans Mono"));
        // (10, 10) is the centre of the 20 × 20 window. rgb() drops alpha, so only the colour
        // channels are compared.
        QCOMPARE(qml.grab().pixelColor(10, 10).rgb(), Palette::background().rgb());
    }
};

// The macro supplies main() for this test class. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
MORVANE_TEST_MAIN(PaletteTest)
#include "tst_palette.moc"
