/*
 * Supplies the colours and tooltip font that all controls share, as static values for the
 * ControlStyle QML singleton, taking the ring and tooltip text from Palette and the font from
 * Fonts.
 */
#include "ui/components/ControlStyle.h"

#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"

QColor ControlStyle::focusRing() { return Palette::accent(); }

QColor ControlStyle::hoverFill() { return QColor::fromRgbF(1, 1, 1, 0.06f); }

QColor ControlStyle::tooltipFill() { return QColor::fromRgbF(0.2f, 0.2f, 0.216f); }

QColor ControlStyle::tooltipOutline() { return QColor::fromRgbF(1, 1, 1, 0.12f); }

QColor ControlStyle::tooltipText() { return Palette::textPrimary(); }

QFont ControlStyle::tooltipFont() { return Fonts::text(11); }
