/*
 * Supplies the looks of the primary and secondary buttons as static values for the QML singleton.
 * The fills, text colours and focus ring come from Palette and ControlStyle, so buttons share the
 * app's accent and ring, and the opacities are chosen from the button's state.
 */
#include "ui/components/ButtonStyle.h"

#include "ui/components/ControlStyle.h"
#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"

namespace {
constexpr qreal kPressedOpacity = 0.7;
constexpr qreal kDisabledOpacity = 0.5;
constexpr qreal kDisabledFill = 0.4;
} // namespace

QFont ButtonStyle::primaryFont() { return Fonts::text(13, QFont::DemiBold); }
QColor ButtonStyle::primaryTextColor() { return QColor(Qt::white); }

QColor ButtonStyle::primaryFill(bool enabled)
{
    QColor fill = Palette::accent();
    // Only the alpha changes, so a disabled primary button keeps the accent hue rather than
    // turning grey.
    fill.setAlphaF(enabled ? 1.0f : float(kDisabledFill));
    return fill;
}

QFont ButtonStyle::secondaryFont() { return Fonts::text(13, QFont::Normal); }
QColor ButtonStyle::secondaryTextColor() { return Palette::textPrimary(); }
QColor ButtonStyle::secondaryOutlineColor() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.2f); }

// Delegates to ControlStyle so buttons draw the same ring as every other control.
QColor ButtonStyle::focusRingColor() { return ControlStyle::focusRing(); }

qreal ButtonStyle::primaryOpacity(bool pressed) { return pressed ? kPressedOpacity : 1.0; }

qreal ButtonStyle::secondaryOpacity(bool enabled, bool pressed)
{
    // Disabled is checked first, so a disabled button that also reports pressed still gets 0.5,
    // not 0.7.
    if (!enabled)
        return kDisabledOpacity;
    return pressed ? kPressedOpacity : 1.0;
}
