import Morvane
import QtQuick

// HoverFill: the faint fill (ControlStyle.hoverFill) behind a control while
// the pointer is over it; transparent otherwise. It fills its parent; give it
// negative margins to reach around a bare title.
//
//   shown   bind to the control's hovered state
//
//   background: HoverFill { shown: control.hovered; anchors.margins: -4 }
Rectangle {
    property bool shown

    anchors.fill: parent
    radius: 4
    color: shown ? ControlStyle.hoverFill : "transparent"
}
