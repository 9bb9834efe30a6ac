/*
 * Computes the popover colours that are not plain constants, such as the accent at 0.12 opacity.
 */
#include "menubar/MenuBarStyle.h"

#include "ui/components/Palette.h"

QColor MenuBarStyle::hoverFill()
{
    QColor c = Palette::accent();
    c.setAlphaF(0.12f);
    return c;
}

QColor MenuBarStyle::totalGradientStart() { return Palette::accent(); }

QColor MenuBarStyle::totalGradientEnd() { return QColor(0xBF, 0x5A, 0xF2); }
