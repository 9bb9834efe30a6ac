import Morvane
import QtQuick

// MorvaneGlyph: the flat one-colour product glyph for icon slots (three bars,
// the upper one at 0.55 opacity).
//
//   size   side of its square, in points (default 15)
//   color  default: the primary label colour (white at 0.85)
//
//   MorvaneGlyph { size: 15; color: row.selected ? "white" : Theme.textSecondary }
GlyphCanvas {
    property real size: 15

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
}
