import QtQuick
import Morvane

// IndeterminateBar: the 2-point busy bar under a tool pane's header. A
// segment of Theme.accent, 0.3 of the width, crosses a track of white at
// 0.08 from just beyond the left edge to just beyond the right one in 1.8 s,
// again and again, while the bar is on screen; it starts from the left each
// time the bar comes on screen. Fills the width it is given.
//
//   IndeterminateBar { width: parent.width }
Item {
    id: root

    // Sweeping while on screen; the segment is parked out of sight otherwise.
    readonly property bool sweep: visible && Window.window !== null
    property real phase: 0

    implicitHeight: 2
    clip: true

    Rectangle {
        anchors.fill: parent
        color: PaneKit.barTrack
    }

    Rectangle {
        objectName: "segment"
        width: root.width * PaneKit.barSegmentFraction
        height: root.height
        x: root.sweep ? -width + (root.width + width) * root.phase : -width
        color: Theme.accent
    }

    NumberAnimation {
        target: root
        property: "phase"
        from: 0
        to: 1
        duration: PaneKit.barSweepDuration
        loops: Animation.Infinite
        running: root.sweep
    }
}
