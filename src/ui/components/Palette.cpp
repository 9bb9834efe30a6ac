/*
 * Each accessor builds a fresh QColor, QFont or QEasingCurve on every call and stores nothing, so
 * the CONSTANT properties return equal values each time they are read. chartColors collects the
 * chart entries in order, and the moc output is compiled here.
 */
#include "ui/components/Palette.h"

#include "ui/components/Fonts.h"

namespace {

// fromRgbF without an alpha argument gives an opacity of 1.
QColor srgb(float r, float g, float b) { return QColor::fromRgbF(r, g, b); }

} // namespace

// The opacity is narrowed to float and passed through without clamping here.
QColor Palette::white(qreal opacity) { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, float(opacity)); }

QColor Palette::background() { return srgb(0.11f, 0.11f, 0.118f); }
QColor Palette::sidebar() { return srgb(0.137f, 0.137f, 0.149f); }
// The white entries differ only in opacity, so they take on the colour of whatever lies beneath
// them.
QColor Palette::panelFill() { return white(0.04f); }
QColor Palette::separator() { return white(0.08f); }
QColor Palette::rowSeparator() { return white(0.06f); }
QColor Palette::textPrimary() { return srgb(0.949f, 0.949f, 0.957f); }
QColor Palette::textSecondary() { return srgb(0.647f, 0.647f, 0.667f); }
QColor Palette::textSubtitle() { return srgb(0.596f, 0.596f, 0.616f); }
QColor Palette::textTertiary() { return srgb(0.541f, 0.541f, 0.561f); }
QColor Palette::accent() { return srgb(0.039f, 0.518f, 1.0f); }
QColor Palette::success() { return srgb(0.188f, 0.82f, 0.345f); }
QColor Palette::warning() { return srgb(1.0f, 0.624f, 0.039f); }
QColor Palette::chart1() { return srgb(0.224f, 0.529f, 0.898f); }
QColor Palette::chart2() { return srgb(0.851f, 0.349f, 0.149f); }
QColor Palette::chart3() { return srgb(0.098f, 0.62f, 0.439f); }
QColor Palette::chart4() { return srgb(0.788f, 0.522f, 0.0f); }
QColor Palette::chart5() { return srgb(0.835f, 0.318f, 0.506f); }
QColor Palette::chart6() { return srgb(0.0f, 0.514f, 0.0f); }
QColor Palette::chart7() { return srgb(0.565f, 0.522f, 0.914f); }
QColor Palette::chart8() { return srgb(0.902f, 0.404f, 0.404f); }
QColor Palette::chart9() { return srgb(0.443f, 0.443f, 0.463f); }
QColor Palette::chart10() { return srgb(0.298f, 0.298f, 0.318f); }
QColor Palette::markDeep() { return srgb(0.106f, 0.18f, 0.549f); }
QColor Palette::markBlue() { return srgb(0.18f, 0.42f, 1.0f); }
QColor Palette::markLight() { return srgb(0.561f, 0.706f, 1.0f); }
QColor Palette::sweepBase() { return srgb(0.169f, 0.227f, 0.369f); }
QColor Palette::sweepGlow() { return srgb(0.498f, 0.69f, 1.0f); }

QList<QColor> Palette::chartColors()
{
    // Ten entries; index 0 is chart1 and index 9 is chart10.
    return {chart1(), chart2(), chart3(), chart4(), chart5(), chart6(), chart7(), chart8(), chart9(), chart10()};
}

// Fonts::text takes a pixel size and a weight.
QFont Palette::rowTitleFont() { return Fonts::text(13, QFont::Medium); }
QFont Palette::paneTitleFont() { return Fonts::text(17, QFont::DemiBold); }

// In milliseconds, for use as a QML animation duration.
int Palette::chartAnimationDuration() { return 1600; }

QEasingCurve Palette::chartAnimationEasing()
{
    // The standard ease-out timing curve: cubic Bézier (0, 0) (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // addCubicBezierSegment takes the two control points and then the end point; the start is
    // implicitly (0, 0).
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// The meta-object compiled with its class, so that a program using it alone
// (a benchmark of one engine) does not link every other class.
#include "moc_Palette.cpp"
