/*
 * Maps each row and frame state to a colour or font weight, mostly taken from Palette and
 * ControlStyle. The functions are static, so C++ calls them directly and QML reads them through
 * the singleton.
 */
#include "ui/shell/ShellStyle.h"

#include "ui/components/ControlStyle.h"
#include "ui/components/Palette.h"

#include <QFont>

QColor ShellStyle::hoverFill() { return ControlStyle::hoverFill(); }

QColor ShellStyle::diskTrack() { return Palette::white(0.12f); }

// An opaque dark grey, not taken from Palette.
QColor ShellStyle::dialogFill() { return QColor::fromRgbF(0.165f, 0.165f, 0.176f); }

QColor ShellStyle::dialogOutline() { return Palette::white(0.1f); }

QColor ShellStyle::dimming() { return QColor::fromRgbF(0, 0, 0, 0.35f); }

QColor ShellStyle::destructive() { return QColor::fromRgbF(1.0f, 0.271f, 0.227f); }

QColor ShellStyle::rowFill(bool selected, bool hovering)
{
    // Selection wins over hover: a selected row under the pointer keeps the accent.
    if (selected)
        return Palette::accent();
    return hovering ? hoverFill() : QColor(Qt::transparent);
}

QColor ShellStyle::rowIcon(bool selected) { return selected ? QColor(Qt::white) : Palette::textSecondary(); }

QColor ShellStyle::rowTitle(bool selected) { return selected ? QColor(Qt::white) : Palette::textPrimary(); }

int ShellStyle::rowTitleWeight(bool selected) { return selected ? QFont::Medium : QFont::Normal; }

QColor ShellStyle::rowTrailing(bool selected, int trailingKind)
{
    // trailingKind arrives as a plain int from QML. Any value other than Percent or Finished takes
    // the default branch, including NoTrailing and ValueTrailing.
    switch (trailingKind) {
    case SidebarRowModel::PercentTrailing:
        return selected ? Palette::white(0.85f) : Palette::textTertiary();
    case SidebarRowModel::FinishedTrailing:
        return selected ? QColor(Qt::white) : Palette::success();
    default:
        return selected ? Palette::white(0.8f) : Palette::textTertiary();
    }
}
