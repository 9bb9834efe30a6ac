import Morvane
import QtQuick

// MorvaneAppIcon: the application's icon image (the window icon that
// main() installs, drawn from the mark), smoothly scaled to its square.
//
//   size  side of its square, in points (default 32)
//
//   MorvaneAppIcon { size: 32 }
AppIconCanvas {
    property real size: 32

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
}
