/*
 * Loads each shared QML component of the Morvane module into a QmlHarness window, renders it and
 * checks pixels, sizes, focus-free clicks and visibility against the Palette and ButtonStyle
 * values. Animated loaders are frozen by installing a fixed time source on the shared
 * AnimationClock, so every grab draws one known frame; init and cleanup reset that clock so no
 * test inherits another's time or Reduce Motion setting. Positions are given on a 1024-unit design
 * grid and scaled to the canvas by at(), and colours are compared with a small per-channel
 * tolerance through QCOMPARE_PIXEL.
 */
#include "TestMain.h"

#include "QmlHarness.h"

#include "ui/components/AnimationClock.h"
#include "ui/components/AppIcon.h"
#include "ui/components/ButtonStyle.h"
#include "ui/components/LoaderItems.h"
#include "ui/components/Palette.h"

#include <QFontMetricsF>

namespace {

// A colour drawn at `opacity` over black, as the window shows it.
QColor overBlack(const QColor& c, qreal opacity)
{
    // Each channel is scaled by the opacity and the result is opaque, which is what an item at
    // that opacity looks like over a black window; for example a channel of 1.0 at 0.4 gives 0.4,
    // about 102 of 255.
    return QColor::fromRgbF(float(c.redF() * opacity), float(c.greenF() * opacity), float(c.blueF() * opacity));
}

// Two colours within `tolerance` on every channel.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    // Only red, green and blue are compared, alpha is ignored, and each may differ by up to
    // `tolerance` steps of 255 to absorb rounding and antialiasing.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Builds the failure message with both colours as #rrggbb names so a failing pixel shows what was
// drawn.
QString describe(const QColor& got, const QColor& want)
{
    return QStringLiteral("got %1 want %2").arg(got.name(), want.name());
}

// Wrapped in do/while(false) so it acts as one statement after an unbraced if or for; QVERIFY2
// returns from the calling slot on failure, so the macro can only be used inside a test function
// returning void.
#define QCOMPARE_PIXEL(image, x, y, want)                                                                   \
    do {                                                                                                    \
        const QColor got_ = (image).pixelColor((x), (y));                                                   \
        QVERIFY2(near(got_, (want)), qPrintable(describe(got_, (want))));                                   \
    } while (false)

// A point of the 1024-unit grid on a canvas of `side` pixels.
int at(qreal units, int side) { return int(units * side / 1024.0); }

} // namespace

// Each component loads from QML without a warning and draws what it should.
class ComponentsTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with motion on and the clock's own time; a test that wants a frozen frame
    // installs its time source after this.
    void init()
    {
        AnimationClock::shared().setReduceMotion(false);
        AnimationClock::shared().setTimeSource({});
    }
    // Clears any fixed time source a test installed, so the shared clock ticks normally for the
    // next test.
    void cleanup() { AnimationClock::shared().setTimeSource({}); }

    // Each row is a QML body dropped into an Item; the row name is the component under test.
    void everyComponentLoads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("PrimaryButton") << QByteArray(R"(PrimaryButton { title: "Clean" })");
        QTest::addRow("SecondaryButton") << QByteArray(R"(SecondaryButton { title: "Stop" })");
        QTest::addRow("SymbolIcon") << QByteArray(R"(SymbolIcon { name: "trash" })");
        QTest::addRow("DelayedAppearance") << QByteArray(R"(DelayedAppearance { Rectangle { width: 4; height: 4 } })");
        QTest::addRow("LoadingPane") << QByteArray(R"(LoadingPane { title: "Reading"; detail: "Detail" })");
        QTest::addRow("SweepLoader") << QByteArray(R"(SweepLoader { })");
        QTest::addRow("LiftingLoader") << QByteArray(R"(LiftingLoader { })");
        QTest::addRow("InlineLoader") << QByteArray(R"(InlineLoader { tint: Theme.accent })");
        QTest::addRow("MorvaneMark") << QByteArray(R"(MorvaneMark { })");
        QTest::addRow("MorvaneGlyph") << QByteArray(R"(MorvaneGlyph { })");
        QTest::addRow("MorvaneAppIcon") << QByteArray(R"(MorvaneAppIcon { })");
    }

    // The grab renders the scene so warnings raised while painting are counted, not just those
    // raised while loading.
    void everyComponentLoads()
    {
        QFETCH(QByteArray, body);
        QmlHarness qml;
        QVERIFY(qml.loadSource("import Morvane\nimport QtQuick\nItem { " + body + " }", {}, QSize(200, 200)));
        qml.grab();
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }

    // The empty buttons' widths give the horizontal padding: 32 for a primary and 24 for a
    // secondary, so a titled button must be its title's advance plus that padding, within one
    // pixel.
    void buttonSizes()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Column {
    PrimaryButton { objectName: "emptyPrimary" }
    SecondaryButton { objectName: "emptySecondary" }
    PrimaryButton { objectName: "primary"; title: "Clean 12 items" }
    SecondaryButton { objectName: "secondary"; title: "Clean 12 items" }
    PrimaryButton { objectName: "digitsA"; title: "Free 1111 MB" }
    PrimaryButton { objectName: "digitsB"; title: "Free 9080 MB" }
}
)");
        QVERIFY(root);
        QCOMPARE(qml.find("emptyPrimary")->width(), 32.0);
        QCOMPARE(qml.find("emptyPrimary")->height(), 30.0);
        QCOMPARE(qml.find("emptySecondary")->width(), 24.0);
        QCOMPARE(qml.find("emptySecondary")->height(), 28.0);
        const qreal text = QFontMetricsF(ButtonStyle::primaryFont()).horizontalAdvance(QStringLiteral("Clean 12 items"));
        QVERIFY(qAbs(qml.find("primary")->width() - (text + 32)) <= 1.0);
        const qreal regular = QFontMetricsF(ButtonStyle::secondaryFont()).horizontalAdvance(QStringLiteral("Clean 12 items"));
        QVERIFY(qAbs(qml.find("secondary")->width() - (regular + 24)) <= 1.0);
        // Two titles with different digits must give the same width, so a button does not change
        // size as a count in its title changes.
        QCOMPARE(qml.find("digitsA")->width(), qml.find("digitsB")->width());
    }

    void primaryButtonLooks()
    {
        QmlHarness qml;
        // The Column places the enabled button at y 0 to 30 and the disabled one at y 40 to 70 (30
        // plus a spacing of 10), which is why the probes below use y 15 and y 55.
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Column {
    spacing: 10
    property int clicks: 0
    PrimaryButton { objectName: "on"; title: "Clean"; onClicked: parent.clicks++ }
    PrimaryButton { objectName: "off"; title: "Clean"; enabled: false; onClicked: parent.clicks++ }
}
)",
                                          {}, QSize(120, 80));
        QVERIFY(root);
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("primary-button"));
        QCOMPARE_PIXEL(image, 3, 15, Palette::accent());
        // The disabled button is expected to be the accent drawn at 0.4 opacity over the black
        // window.
        QCOMPARE_PIXEL(image, 3, 55, overBlack(Palette::accent(), 0.4));
        // The corner is rounded: the very corner pixel shows the window.
        QVERIFY(image.pixelColor(0, 0).blue() < 200);
        // The title stays white when disabled.
        int whiteOn = 0, whiteOff = 0;
        // Scans the title area, skipping 16 pixels of padding at each side; y + 40 reads the same
        // spot on the disabled button.
        for (int x = 16; x < qml.find("on")->width() - 16; ++x) {
            for (int y = 5; y < 25; ++y) {
                whiteOn += image.pixelColor(x, y).lightness() > 240;
                whiteOff += image.pixelColor(x, y + 40).lightness() > 240;
            }
        }
        QVERIFY(whiteOn > 10);
        // The two white-pixel counts must agree within a fifth, so disabling the button does not
        // dim its title.
        QVERIFY(qAbs(whiteOn - whiteOff) <= whiteOn / 5);

        // A click on the disabled button must not run onClicked; the counter stays at 0 until the
        // enabled one is clicked.
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(10, 55));
        QCOMPARE(root->property("clicks").toInt(), 0);
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(10, 15));
        QCOMPARE(root->property("clicks").toInt(), 1);
    }

    void secondaryButtonLooks()
    {
        QmlHarness qml;
        // The button sits at (10, 10) over a known background so the probes can tell fill from
        // outline.
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Rectangle {
    color: "#204060"
    property int clicks: 0
    SecondaryButton { x: 10; y: 10; title: "Stop"; onClicked: parent.clicks++ }
}
)",
                                          {}, QSize(100, 50));
        QVERIFY(root);
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("secondary-button"));
        const QColor behind(0x20, 0x40, 0x60);
        // No fill: the background shows inside, beside the title.
        QCOMPARE_PIXEL(image, 13, 24, behind);
        // The outline's inner half lies on the frame's edge: lighter than
        // what is behind, far from white.
        const QColor edge = image.pixelColor(10, 24);
        // Lighter than the background by more than 3 lightness steps but below 140, so the outline
        // is present yet faint.
        QVERIFY2(edge.lightness() > QColor(behind).lightness() + 3 && edge.lightness() < 140,
                 qPrintable(edge.name()));
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(root->property("clicks").toInt(), 1);
    }

    void sweepLoaderMovingAndStill()
    {
        // t = 0.75 s into a cycle: p = 0.5, the band's middle is b/2 below
        // the canvas's middle.
        AnimationClock::shared().setTimeSource([] { return 1.5 * 1000 + 0.75; });
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    SweepLoader { objectName: "moving"; size: 200 }
    SweepLoader { objectName: "still"; x: 200; size: 200; reduceMotion: true }
}
)",
                                          {}, QSize(400, 200));
        QVERIFY(root);
        // The moving loader subscribes to the clock; the one made with reduceMotion never does.
        QVERIFY(qobject_cast<ClockedItem*>(qml.find("moving"))->isSubscribed());
        QVERIFY(!qobject_cast<ClockedItem*>(qml.find("still"))->isSubscribed());
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("sweep-loader"));
        // The canvas middle is 100 pixels down; half of 170 units on a 200-pixel canvas adds 16.6,
        // so the probe row is 116.
        const int bandMiddle = int(100 + 170.0 * 200 / 1024 / 2);
        QCOMPARE_PIXEL(image, 100, bandMiddle, Palette::sweepGlow());           // lit middle slab
        QCOMPARE_PIXEL(image, 100, at(700, 200), Palette::sweepBase());         // lower slab, below the band
        QCOMPARE_PIXEL(image, 10, 10, QColor(Qt::black));                       // outside the silhouette
        // Under Reduce Motion the loader is expected to show the channel-wise mean of the base and
        // glow colours on every slab.
        const QColor still = QColor::fromRgbF((Palette::sweepBase().redF() + Palette::sweepGlow().redF()) / 2,
                                              (Palette::sweepBase().greenF() + Palette::sweepGlow().greenF()) / 2,
                                              (Palette::sweepBase().blueF() + Palette::sweepGlow().blueF()) / 2);
        QCOMPARE_PIXEL(image, 300, at(700, 200), still);
        QCOMPARE_PIXEL(image, 300, bandMiddle, still);
    }

    void sweepBandOutsideAtCycleStart()
    {
        // With the time at the start of a cycle, the band lights none of the three slab rows, so
        // all must show the base colour.
        AnimationClock::shared().setTimeSource([] { return 1.5 * 1000; });
        QmlHarness qml;
        QVERIFY(qml.loadSource("import Morvane\nSweepLoader { size: 100 }", {}, QSize(100, 100)));
        const QImage image = qml.grab();
        // These three rows, 36, 54 and 67 pixels on a 100-pixel canvas, are the slab rows the
        // other loader tests probe as upper, middle and lower.
        for (int y : {at(370, 100), at(562, 100), at(694, 100)})
            QCOMPARE_PIXEL(image, 50, y, Palette::sweepBase());
    }

    void inlineLoaderPulsesInTurn()
    {
        // At t = 0.6 s into a cycle the lower slab is half-way through its
        // cycle (full strength), the middle 0.45 s in, the upper 0.3 s in.
        AnimationClock::shared().setTimeSource([] { return 1.2 * 1000 + 0.6; });
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    InlineLoader { size: 128; tint: "white" }
    InlineLoader { x: 128; size: 128; tint: "white"; reduceMotion: true }
}
)",
                                          {}, QSize(256, 128));
        QVERIFY(root);
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("inline-loader"));
        // The pulse is 0.25 + 0.75 * (0.5 - 0.5 cos(2π phase)); the middle slab at phase 0.375
        // gives about 0.89, and the upper at phase 0.25 gives exactly 0.625.
        const qreal middle = 0.25 + 0.75 * (0.5 - 0.5 * std::cos(2 * M_PI * 0.375));
        QCOMPARE_PIXEL(image, 64, at(694, 128), overBlack(Qt::white, 1.0));
        QCOMPARE_PIXEL(image, 64, at(562, 128), overBlack(Qt::white, middle));
        QCOMPARE_PIXEL(image, 64, at(370, 128), overBlack(Qt::white, 0.625));
        // The loader made with reduceMotion draws all three slabs at full strength.
        for (int y : {at(694, 128), at(562, 128), at(370, 128)})
            QCOMPARE_PIXEL(image, 192, y, QColor(Qt::white));
        QCOMPARE_PIXEL(image, 5, 5, QColor(Qt::black));
    }

    void liftingLoaderPoses()
    {
        // 0.8 s into a cycle the moving loader is fully lifted.
        AnimationClock::shared().setTimeSource([] { return 1.6 * 1000 + 0.8; });
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    LiftingLoader { objectName: "moving"; size: 256 }
    LiftingLoader { objectName: "still"; x: 256; size: 256; reduceMotion: true }
}
)",
                                          {}, QSize(512, 256));
        QVERIFY(root);
        // Both are cast to LiftingCanvas; only the moving one is expected to animate.
        auto* moving = qobject_cast<LiftingCanvas*>(qml.find("moving"));
        auto* still = qobject_cast<LiftingCanvas*>(qml.find("still"));
        QVERIFY(moving->isAnimating());
        QVERIFY(!still->isAnimating());
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("lifting-loader"));
        // x = 200 units lies on the lower slab only when it has moved left;
        // x = 800 on the middle slab only when it has moved right.
        QCOMPARE_PIXEL(image, at(200, 256), at(694, 256), Palette::markDeep());
        // The same probe on the still loader, 256 pixels to the right, hits background, since only
        // a lifted slab reaches that point.
        QCOMPARE_PIXEL(image, 256 + at(200, 256), at(694, 256), QColor(Qt::black));
        QCOMPARE_PIXEL(image, at(800, 256), at(562, 256), Palette::markBlue());
        QCOMPARE_PIXEL(image, 256 + at(800, 256), at(562, 256), QColor(Qt::black));
        QCOMPARE_PIXEL(image, 256 + at(512, 256), at(370, 256), Palette::markLight());
        // The lifted upper slab is drawn at 0.85.
        QCOMPARE_PIXEL(image, at(512, 256), at(370, 256), overBlack(Palette::markLight(), 0.85));

        // Reduce Motion after it started: it stays lifted, and stops ticking.
        moving->setReduceMotion(true);
        // Turning Reduce Motion on keeps the lifted pose (liftFraction 1.0) while the loader
        // leaves the clock, so it stops ticking.
        QVERIFY(moving->isAnimating());
        QVERIFY(!moving->isSubscribed());
        QCOMPARE(moving->liftFraction(), 1.0);
        // A loader made under Reduce Motion shows the rest pose.
        QCOMPARE(still->liftFraction(), 0.0);
    }

    void marksBySize()
    {
        QmlHarness qml;
        // The middle item sets markSize 16 on a 128-pixel canvas, separating the size the drawing
        // reads from the pixel size of the canvas.
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    MorvaneMark { size: 128 }
    MarkCanvas { x: 128; width: 128; height: 128; markSize: 16 }
    MorvaneGlyph { x: 256; size: 128; color: "white" }
}
)",
                                          {}, QSize(384, 128));
        QVERIFY(root);
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("marks"));
        // Large mark: the left square at 0.75, the tilted top slab.
        QCOMPARE_PIXEL(image, at(406, 128), at(224, 128), overBlack(Palette::markBlue(), 0.75));
        QCOMPARE_PIXEL(image, at(512, 128), at(370, 128), Palette::markLight());
        QCOMPARE_PIXEL(image, at(512, 128), at(674, 128), Palette::markDeep());
        QCOMPARE_PIXEL(image, at(512, 128), at(542, 128), Palette::markBlue());
        QCOMPARE_PIXEL(image, at(740, 128), at(300, 128), Palette::markLight());  // raised right end
        // The threshold reads the size field: a 16-point mark on a 128-pixel
        // canvas draws flat slabs and no squares.
        QCOMPARE_PIXEL(image, 128 + at(406, 128), at(224, 128), QColor(Qt::black));
        QCOMPARE_PIXEL(image, 128 + at(740, 128), at(300, 128), QColor(Qt::black));
        QCOMPARE_PIXEL(image, 128 + at(512, 128), at(370, 128), Palette::markLight());
        // Glyph: full bars below, the upper one at 0.55.
        QCOMPARE_PIXEL(image, 256 + at(512, 128), at(667, 128), QColor(Qt::white));
        QCOMPARE_PIXEL(image, 256 + at(512, 128), at(531, 128), QColor(Qt::white));
        QCOMPARE_PIXEL(image, 256 + at(512, 128), at(395, 128), overBlack(Qt::white, 0.55));
        QCOMPARE_PIXEL(image, 256 + 5, 5, QColor(Qt::black));
    }

    void glyphDefaultsToTheLabelColour()
    {
        QmlHarness qml;
        QVERIFY(qml.loadSource("import Morvane\nMorvaneGlyph { size: 64 }", {}, QSize(64, 64)));
        // With no colour set, the glyph is expected as white at 0.85 over black.
        QCOMPARE_PIXEL(qml.grab(), at(512, 64), at(667, 64), overBlack(Qt::white, 0.85));
    }

    void appIconShowsTheWindowIcon()
    {
        // The component shows the application's window icon, so it is set before loading and reset
        // to an empty icon at the end for later tests.
        QGuiApplication::setWindowIcon(AppIcon::icon());
        QmlHarness qml;
        QVERIFY(qml.loadSource("import Morvane\nMorvaneAppIcon { size: 96 }", {}, QSize(96, 96)));
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("app-icon"));
        QCOMPARE_PIXEL(image, 1, 1, QColor(Qt::black));  // outside the tile
        // The mark's row is shifted by AppIcon::markOffset(), the same offset the icon applies
        // when it places the mark on its tile.
        QCOMPARE_PIXEL(image, at(512, 96), at(674 + AppIcon::markOffset(), 96), Palette::markDeep());
        QVERIFY(image.pixelColor(at(150, 96), at(512, 96)).lightness() < 60);  // the dark tile
        QGuiApplication::setWindowIcon(QIcon());
    }

    void loadingPaneLayout()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    LoadingPane { objectName: "without"; width: 400; height: 300; title: "Reading applications" }
    LoadingPane { objectName: "with"; x: 400; width: 400; height: 300; title: "Hashing"; style: LoadingPane.Working
                  detail: "Comparing the contents of files that have the same size, which takes a while on large folders full of photographs." }
}
)",
                                          {}, QSize(800, 300));
        QVERIFY(root);
        QQuickItem* without = qml.find("without");
        QQuickItem* with = qml.find("with");
        QQuickItem* detailWithout = without->findChild<QQuickItem*>("detail");
        QQuickItem* detailWith = with->findChild<QQuickItem*>("detail");
        // A pane with no detail hides the detail item; the long detail wraps within 380 pixels and
        // takes more than one line.
        QVERIFY(!detailWithout->isVisible());
        QVERIFY(detailWith->isVisible());
        QVERIFY(detailWith->width() <= 380);
        QVERIFY(detailWith->height() > 20);  // wrapped onto more than one line
        // The loader's slot is reserved before the loader shows.
        QQuickItem* slot = without->findChild<QQuickItem*>("loaderSlot");
        // The loader slot keeps its 44-pixel height while the loader is hidden, and the title sits
        // 12 pixels below it, so the layout does not shift when the loader appears.
        QCOMPARE(slot->height(), 44.0);
        QQuickItem* title = without->findChild<QQuickItem*>("title");
        QCOMPARE(title->y() - (slot->y() + slot->height()), 12.0);
        QVERIFY(!without->findChild<QQuickItem*>("loaderDelay")->property("shown").toBool());
        // Centred: the space above the slot equals the space below the title.
        QVERIFY(qAbs(slot->y() - (300 - title->y() - title->height())) <= 1.0);
    }

    void loadingPaneShowsItsLoaderAfterTheDelay()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
LoadingPane { width: 200; height: 200; title: "Working"; style: LoadingPane.Working; loaderDelay: 30 }
)",
                                          {}, QSize(200, 200));
        QVERIFY(root);
        QQuickItem* delay = root->findChild<QQuickItem*>("loaderDelay");
        // Right after loading the delay has not passed: the flag is off and no LiftingCanvas
        // exists; QTRY then waits until both appear.
        QVERIFY(!delay->property("shown").toBool());
        QVERIFY(!root->findChild<LiftingCanvas*>());
        QTRY_VERIFY(delay->property("shown").toBool());
        QTRY_VERIFY(root->findChild<LiftingCanvas*>());
        // Leaving the screen takes the loader away; coming back waits again.
        root->setVisible(false);
        QVERIFY(!delay->property("shown").toBool());
        root->setVisible(true);
        QVERIFY(!delay->property("shown").toBool());
        QTRY_VERIFY(delay->property("shown").toBool());
    }
};

// Expands to the test entry point that runs ComponentsTest; the moc include that follows supplies
// the Q_OBJECT code for a class declared in this .cpp.
MORVANE_TEST_MAIN(ComponentsTest)
#include "tst_components.moc"
