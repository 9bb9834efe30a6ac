import Morvane
import QtQuick

// MorvaneMark: the coloured product mark, three stacked slabs with the top one
// tilted and three small squares above them. Below 18 points the slabs lie
// flat and the squares are left out, so that small marks stay legible.
//
//   size  side of its square, in points (default 22)
//
//   MorvaneMark { size: 22 }
MarkCanvas {
    property real size: 22

    implicitWidth: size
    implicitHeight: size
    markSize: size
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
}
