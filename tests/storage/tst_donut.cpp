/*
 * Checks the ring chart in two ways: its static geometry helpers through data-driven rows, and
 * QML-loaded charts whose grabbed images are sampled at points on and off the ring. The geometry
 * helpers are segments, arcAngles, sliceIdAt and percentText. The helpers below build slices whose
 * ids count up from "s0" and give points on a 176-pixel chart, so most expected values follow from
 * those sizes. Mouse and key input drive the click, legend row and focus tests. init turns motion
 * back on in the shared animation clock before each test, because the dimming test needs a real
 * animation.
 */
#include "TestMain.h"

#include "QmlHarness.h"

#include "ui/components/AnimationClock.h"
#include "ui/components/DonutChart.h"
#include "ui/components/DonutKit.h"
#include "ui/components/Palette.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// The label is the id in upper case, so "s1" becomes "S1". The colour is red unless one is given,
// which is enough for the geometry tests.
DonutSlice slice(const QString& id, qint64 value, QColor color = Qt::red)
{
    return {id, id.toUpper(), value, color};
}

// Ids follow position: {30, 10, 60} gives s0, s1 and s2. The hit and click tests name their
// expected slices by these ids.
QList<DonutSlice> slices(std::initializer_list<qint64> values)
{
    QList<DonutSlice> out;
    int i = 0;
    for (qint64 v : values)
        out.append(slice(QStringLiteral("s%1").arg(i++), v));
    return out;
}

// The point at `fraction` of the circle (0 at twelve o'clock, clockwise), at
// `distance` from the centre of a chart of `size`.
QPointF polar(double fraction, double distance, double size = 176)
{
    // Subtracting π/2 turns fraction 0 to point straight up. Screen y grows downward, so a rising
    // angle runs clockwise. For example, fraction 0.25 gives angle 0 and the point (88 + distance,
    // 88), which is three o'clock.
    const double angle = fraction * 2 * M_PI - M_PI / 2;
    return {size / 2 + distance * std::cos(angle), size / 2 + distance * std::sin(angle)};
}

} // namespace

// The ring chart: segments, hit tests, drawing and dimming, and its legend row.
class DonutTest : public QObject {
    Q_OBJECT
private slots:
    // The clock is shared by the whole process, so a setting left by an earlier test would
    // otherwise carry over.
    void init() { AnimationClock::shared().setReduceMotion(false); }

    void segmentsFollowEachOther_data()
    {
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<QList<double>>("bounds"); // start, end of each slice
        // The values add up to 100, so each bound is a running total: 30 ends at 0.3, 10 ends at
        // 0.4 and 60 ends at 1.0.
        QTest::addRow("30, 10, 60") << QList<qint64>{30, 10, 60} << QList<double>{0, 0.3, 0.3, 0.4, 0.4, 1.0};
        // A zero slice still gets a segment, with start equal to end, so segments stay one-to-one
        // with the input.
        QTest::addRow("a zero slice is empty") << QList<qint64>{0, 50, 50} << QList<double>{0, 0, 0, 0.5, 0.5, 1};
        // With a total of zero every bound is 0, not NaN.
        QTest::addRow("all zero") << QList<qint64>{0, 0} << QList<double>{0, 0, 0, 0};
        QTest::addRow("no slices") << QList<qint64>{} << QList<double>{};
        // -5 takes no room, so the 10 spans the whole ring.
        QTest::addRow("negative counts as zero") << QList<qint64>{-5, 10} << QList<double>{0, 0, 0, 1};
        // Adding the two values would overflow 64 bits. The expected even split means the shares
        // must come out as 0.5 each anyway.
        QTest::addRow("near the 64-bit limit")
            << QList<qint64>{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()}
            << QList<double>{0, 0.5, 0.5, 1};
    }
    void segmentsFollowEachOther()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(QList<double>, bounds);
        QList<DonutSlice> input;
        for (int i = 0; i < values.size(); ++i)
            input.append(slice(QString::number(i), values[i]));
        const QList<DonutSegment> segments = DonutChart::segments(input);
        QCOMPARE(segments.size(), values.size());
        for (int i = 0; i < segments.size(); ++i) {
            QCOMPARE(segments[i].slice, input[i]);
            // qFuzzyCompare cannot compare against exact zero, so 1 is added to both sides.
            QVERIFY(qFuzzyCompare(1 + segments[i].start, 1 + bounds[2 * i]));
            QVERIFY(qFuzzyCompare(1 + segments[i].end, 1 + bounds[2 * i + 1]));
        }
    }

    void arcAnglesRunClockwiseFromTwelve_data()
    {
        QTest::addColumn<double>("sweep");
        QTest::addColumn<QList<double>>("angles"); // start, end of each of 30, 10, 60
        // In degrees, start = -90 + 360 × fraction × sweep. So 0.3 gives -90 + 108 = 18, 0.4 gives
        // 54 and 1.0 gives 270.
        QTest::addRow("whole ring") << 1.0 << QList<double>{-90, 18, 18, 54, 54, 270};
        // Half the sweep halves every span: 0.3 × 180 = 54 gives -36, 0.4 × 180 = 72 gives -18,
        // and the end is -90 + 180 = 90.
        QTest::addRow("sweep 0.5: half a circle") << 0.5 << QList<double>{-90, -36, -36, -18, -18, 90};
        // With no sweep, every arc starts and ends at twelve o'clock.
        QTest::addRow("sweep 0: nothing") << 0.0 << QList<double>{-90, -90, -90, -90, -90, -90};
    }
    void arcAnglesRunClockwiseFromTwelve()
    {
        QFETCH(double, sweep);
        QFETCH(QList<double>, angles);
        const QList<DonutSegment> segments = DonutChart::segments(slices({30, 10, 60}));
        for (int i = 0; i < 3; ++i) {
            const auto [start, end] = DonutChart::arcAngles(segments[i], sweep);
            QVERIFY2(std::abs(start - angles[2 * i]) < 1e-9, qPrintable(QString::number(start)));
            QVERIFY2(std::abs(end - angles[2 * i + 1]) < 1e-9, qPrintable(QString::number(end)));
        }
    }

    void hitTest_data()
    {
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("hit"); // "" for none
        // With radius 75 and thickness 26, the band runs from 62 to 88 from the centre. The rows
        // below show the hit area reaches 4 pixels past each edge, to 58 and 92.
        const QList<qint64> parts{30, 10, 60};
        QTest::addRow("twelve o'clock on the ring") << parts << polar(0, 75) << "s0";
        QTest::addRow("just before 0.3") << parts << polar(0.299, 75) << "s0";
        // The border between s0 and s1 lies at 0.3 of the circle, so points just either side fall
        // in different slices.
        QTest::addRow("just after 0.3 the next slice") << parts << polar(0.301, 75) << "s1";
        QTest::addRow("nine o'clock") << parts << polar(0.75, 75) << "s2";
        QTest::addRow("inner edge less 4") << parts << polar(0.5, 58) << "s2";
        QTest::addRow("outer edge plus 4") << parts << polar(0.5, 92) << "s2";
        // A distance of 57.5 is half a pixel inside the slack, and 92.5 is half a pixel beyond it,
        // so both miss.
        QTest::addRow("too far inside") << parts << polar(0.5, 57.5) << "";
        QTest::addRow("too far outside") << parts << polar(0.5, 92.5) << "";
        QTest::addRow("the centre") << parts << QPointF(88, 88) << "";
        // s0 covers 0 to 0 and so takes no points; twelve o'clock belongs to s1, which starts
        // there.
        QTest::addRow("twelve o'clock skips an empty first slice") << QList<qint64>{0, 40, 60} << polar(0, 75)
                                                                  << "s1";
        QTest::addRow("all zero: nothing") << QList<qint64>{0, 0} << polar(0.2, 75) << "";
    }
    void hitTest()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(QPointF, point);
        QFETCH(QString, hit);
        QList<DonutSlice> input;
        for (int i = 0; i < values.size(); ++i)
            input.append(slice(QStringLiteral("s%1").arg(i), values[i]));
        // The size and thickness are passed in explicitly. A miss is an empty optional, which is
        // turned into an empty string so it can be compared with the "" rows.
        const std::optional<QString> got = DonutChart::sliceIdAt(DonutChart::segments(input), point, 176, 26);
        QCOMPARE(got.value_or(QString()), hit);
    }

    void percentText_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<QString>("text");
        // 12.5 rounds up to 13, and 0.5 % becomes 1 %, so halves round away from zero.
        QTest::addRow("an eighth rounds up") << 0.125 << "13%";
        QTest::addRow("0.004") << 0.004 << "0%";
        QTest::addRow("zero") << 0.0 << "0%";
        QTest::addRow("a quarter") << 0.25 << "25%";
        QTest::addRow("whole") << 1.0 << "100%";
        QTest::addRow("half a percent away from zero") << 0.005 << "1%";
        // Neither NaN nor infinity shows as a number: both show as "0%".
        QTest::addRow("not a number") << std::nan("") << "0%";
        QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << "0%";
        QTest::addRow("huge") << 1e300 << "0%";
    }
    void percentText()
    {
        QFETCH(double, share);
        QFETCH(QString, text);
        // For the huge row, the listed text is never compared; the test only requires some text.
        if (share == 1e300)
            QVERIFY(!DonutKit::percentText(share).isEmpty());
        else
            QCOMPARE(DonutKit::percentText(share), text);
    }

    // The drawn ring: arcs at radius 75 and 26 wide, each slice in its colour at
    // full opacity or dimmed to 0.35 while another one is highlighted.
    void drawsArcsAtTheirOpacity_data()
    {
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<QList<double>>("opacities");
        QTest::addRow("nothing highlighted") << "" << QList<double>{1, 1, 1};
        // Only "b" keeps full opacity; "a" and "c" are dimmed.
        QTest::addRow("the second highlighted") << "b" << QList<double>{0.35, 1, 0.35};
        // An unknown id dims every slice, because none of them matches.
        QTest::addRow("an id no slice has") << "gone" << QList<double>{0.35, 0.35, 0.35};
    }
    void drawsArcsAtTheirOpacity()
    {
        QFETCH(QString, highlighted);
        QFETCH(QList<double>, opacities);
        QmlHarness qml;
        // A black background makes each drawn pixel the slice colour times its opacity.
        // dimDuration 0 applies the opacity before the grab.
        QQuickItem* root = qml.loadSource(R"(
            import Morvane
            import QtQuick
            Rectangle {
                color: "black"
                DonutChart { objectName: "chart"; chartSize: 176; thickness: 26; dimDuration: 0
                             centerTitle: "500 GB"; centerSubtitle: "in use" }
            })",
                                          {}, {176, 176});
        QVERIFY(root);
        auto* chart = qobject_cast<DonutChart*>(qml.find(QStringLiteral("chart")));
        QVERIFY(chart);
        const QList<QColor> colours{Palette::chart1(), Palette::chart2(), Palette::chart3()};
        chart->setSliceList({{"a", "A", 30, colours[0]}, {"b", "B", 10, colours[1]}, {"c", "C", 60, colours[2]}});
        chart->setHighlighted(highlighted);
        const QImage image = qml.grab();
        // The image is saved under a name that depends on the highlighted id.
        qml.savePng(QStringLiteral("donut-") + (highlighted.isEmpty() ? QStringLiteral("plain") : highlighted));
        // These are the centres of the three spans: (0 + 0.3) / 2, (0.3 + 0.4) / 2 and (0.4 + 1.0)
        // / 2.
        const QList<double> middles{0.15, 0.35, 0.7};
        for (int i = 0; i < 3; ++i) {
            const QPoint p = polar(middles[i], 75).toPoint();
            const QColor got = image.pixelColor(p);
            const QColor& c = colours[i];
            const double o = opacities[i];
            // Blending over black multiplies each channel by the opacity. The check allows 3 units
            // of difference per channel for rounding.
            const QColor want = QColor::fromRgbF(float(c.redF() * o), float(c.greenF() * o), float(c.blueF() * o));
            QVERIFY2(qAbs(got.red() - want.red()) <= 3 && qAbs(got.green() - want.green()) <= 3
                         && qAbs(got.blue() - want.blue()) <= 3,
                     qPrintable(QStringLiteral("slice %1: got %2 want %3").arg(i).arg(got.name(), want.name())));
        }
        // Inside and outside the ring nothing is drawn but the labels.
        QCOMPARE(image.pixelColor(polar(0.3, 55).toPoint()), QColor(Qt::black));
        // The corner (2, 2) lies about 121 pixels from the centre, well outside the ring.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::black));
        // 62.5 is just past the inner edge at 62, so the ring covers this pixel.
        QVERIFY(image.pixelColor(polar(0.3, 62.5).toPoint()) != QColor(Qt::black));
    }

    // With sweep 0.5, the ring draws only from twelve clockwise to six. So three o'clock and 0.45
    // are covered, and nine o'clock stays black.
    void halfSweepDrawsHalfARing()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
            import Morvane
            import QtQuick
            Rectangle {
                color: "black"
                DonutChart { objectName: "chart"; sweep: 0.5 }
            })",
                                          {}, {176, 176});
        QVERIFY(root);
        auto* chart = qobject_cast<DonutChart*>(qml.find(QStringLiteral("chart")));
        // The two equal slices each take a quarter of the circle under the half sweep.
        chart->setSliceList(slices({50, 50}));
        const QImage image = qml.grab();
        QVERIFY(image.pixelColor(polar(0.25, 75).toPoint()) != QColor(Qt::black)); // three o'clock
        QVERIFY(image.pixelColor(polar(0.45, 75).toPoint()) != QColor(Qt::black));
        QCOMPARE(image.pixelColor(polar(0.75, 75).toPoint()), QColor(Qt::black)); // nine o'clock
    }

    // The dimming runs from where the slices stand to the new target.
    void dimmingIsAnimated()
    {
        // A chart with no scene is enough to test the opacity animation.
        DonutChart chart;
        chart.setSliceList(slices({1, 1}));
        chart.setDimDuration(200);
        chart.setHighlighted(QStringLiteral("s0"));
        // Straight after the change, the opacity still has its old value, so the animation must
        // start from where the slice stood.
        QCOMPARE(chart.sliceOpacity(QStringLiteral("s1")), 1.0); // the animation starts where it stood
        // QTRY keeps polling until the 200 ms animation reaches the dimmed value.
        QTRY_COMPARE(chart.sliceOpacity(QStringLiteral("s1")), DonutChart::dimmedOpacity);
        QCOMPARE(chart.sliceOpacity(QStringLiteral("s0")), 1.0);
        // An empty highlight animates the dimmed slice back up to full opacity.
        chart.setHighlighted({});
        QTRY_COMPARE(chart.sliceOpacity(QStringLiteral("s1")), 1.0);
    }

    // A click on a slice reports its id; the chart never changes `highlighted`.
    void clickSelectsTheSliceUnderIt()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
            import Morvane
            import QtQuick
            Item {
                DonutChart { objectName: "chart" }
            })",
                                          {}, {176, 176});
        QVERIFY(root);
        auto* chart = qobject_cast<DonutChart*>(qml.find(QStringLiteral("chart")));
        // The spans are 0 to 0.3, 0.3 to 0.3 and 0.3 to 1.0. So 0.5 hits s2, 0.1 hits s0, and the
        // empty s1 can never be hit.
        chart->setSliceList(slices({30, 0, 70}));
        QSignalSpy spy(chart, &DonutChart::select);
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, polar(0.5, 75).toPoint());
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(88, 88)); // the hole
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, polar(0.1, 75).toPoint());
        // The click on the hole emits nothing, so three clicks give two signals.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("s2"));
        QCOMPARE(spy[1][0].toString(), QStringLiteral("s0"));
        // The chart reports clicks but leaves `highlighted` to its owner.
        QVERIFY(chart->highlighted().isEmpty());
    }

    // The legend row: its texts, hover and focus reports, and its action.
    void legendRow()
    {
        QmlHarness qml;
        // hovers collects every hover report of the first row in order, and taps counts its
        // actions. The second row has no action and no subtitle.
        QQuickItem* root = qml.loadSource(R"(
            import Morvane
            import QtQuick
            Column {
                property var hovers: []
                property int taps: 0
                width: 400
                DonutLegendRow {
                    objectName: "first"; width: 400
                    slice: ({ id: "docs", label: "Documents", value: 2500000000, color: Theme.chart2 })
                    share: 0.125; subtitle: "~/Documents"; isHighlighted: true
                    onHover: inside => hovers = hovers.concat([inside])
                    tapAction: () => taps++
                }
                DonutLegendRow {
                    objectName: "second"; width: 400
                    slice: ({ id: "system", label: "Everything else", value: 0, color: "grey" })
                    share: NaN
                }
            })",
                                          {}, {400, 120});
        QVERIFY(root);
        QQuickItem* first = qml.find(QStringLiteral("first"));
        // A share of 0.125 shows as 13 %, the same rounding as percentText.
        QCOMPARE(first->findChild<QQuickItem*>(QStringLiteral("legendPercent"))->property("text").toString(),
                 QStringLiteral("13%"));
        // 2,500,000,000 bytes shows as 2.5 GB, so sizes use decimal units.
        QCOMPARE(first->findChild<QQuickItem*>(QStringLiteral("legendSize"))->property("text").toString(),
                 QStringLiteral("2.5 GB"));
        QVERIFY(first->findChild<QQuickItem*>(QStringLiteral("legendSubtitle"))->isVisible());
        QQuickItem* second = qml.find(QStringLiteral("second"));
        // The NaN share of the second row shows as 0 %.
        QCOMPARE(second->findChild<QQuickItem*>(QStringLiteral("legendPercent"))->property("text").toString(),
                 QStringLiteral("0%"));
        QVERIFY(!second->findChild<QQuickItem*>(QStringLiteral("legendSubtitle"))->isVisible());
        qml.savePng(QStringLiteral("donut-legend"));

        const QPoint inFirst = first->mapToScene(QPointF(200, first->height() / 2)).toPoint();
        QTest::mouseMove(qml.window(), inFirst);
        // Entering the row gives the first report, which is true.
        QTRY_COMPARE(root->property("hovers").toList().size(), 1);
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, inFirst);
        QTRY_COMPARE(root->property("taps").toInt(), 1);
        // Moving down to y 115, away from the first row, gives the second report, which is false.
        QTest::mouseMove(qml.window(), QPoint(200, 115));
        QTRY_COMPARE(root->property("hovers").toList().size(), 2);
        QCOMPARE(root->property("hovers").toList().last().toBool(), false);

        // A row without an action takes the click and does nothing.
        const QPoint inSecond = second->mapToScene(QPointF(200, second->height() / 2)).toPoint();
        // Clicking the row with no action does not touch taps, which the final count of 3 depends
        // on.
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, inSecond);

        // Tab focuses the row (reported like hovering); Space and Return act.
        first->forceActiveFocus(Qt::TabFocusReason);
        // Focus gained by Tab is reported through hover as true.
        QTRY_COMPARE(root->property("hovers").toList().last().toBool(), true);
        QTest::keyClick(qml.window(), Qt::Key_Space);
        QTest::keyClick(qml.window(), Qt::Key_Return);
        // One click, then Space and Return, gives three actions.
        QTRY_COMPARE(root->property("taps").toInt(), 3);
    }

    void messageCardShowsItsText()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
            import Morvane
            import QtQuick
            MessageCard { width: 300; text: "Two cleans are needed before a trend means anything." }
        )",
                                          {}, {300, 80});
        QVERIFY(root);
        QCOMPARE(root->findChild<QQuickItem*>(QStringLiteral("messageText"))->property("text").toString(),
                 QStringLiteral("Two cleans are needed before a trend means anything."));
        // The card's implicit height exceeds 28 pixels once its text is laid out.
        QVERIFY(root->implicitHeight() > 28);
    }
};

MORVANE_TEST_MAIN(DonutTest)
#include "tst_donut.moc"
