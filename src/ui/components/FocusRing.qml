import QtQuick
import Morvane

// FocusRing: the ring every control draws while it has keyboard focus: the
// accent colour, ControlStyle.focusRingWidth wide, ControlStyle.focusRingGap
// outside the control's edge, following its corners. Place it as a child of
// the control (or of its background); it fills its parent.
//
//   shown         when the ring is drawn (default: the parent has active
//                 focus; buttons pass their visualFocus)
//   cornerRadius  the control's own corner radius (0: square)
//   gap           how far outside the control's edge (0 for rows: the ring
//                 lies inside them, so neighbours do not cover it)
//
//   FocusRing { shown: control.visualFocus; cornerRadius: ButtonStyle.cornerRadius }
Rectangle {
    property bool shown: parent !== null && parent.activeFocus
    property real cornerRadius: 0
    property real gap: ControlStyle.focusRingGap

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -gap
    z: 1
    radius: cornerRadius > 0 ? cornerRadius + gap : 0
    color: "transparent"
    border.width: ControlStyle.focusRingWidth
    border.color: ControlStyle.focusRing
    visible: shown
}
