import QtQuick
import Morvane

// ScanningProgressBar: the scanning table's 4-point bar. While the category
// under way has reported no item (isMeasuring) a segment of Theme.accent,
// 0.3 of the width, crosses the track again and again, from just beyond the
// left edge each time it comes on screen; otherwise the accent fill shows the
// progress (clipped to 0…1), following it in 0.25 s.
//
//   progress     the scan's fraction
//   isMeasuring  show the travelling segment instead of the fill
//
//   ScanningProgressBar { width: parent.width; progress: 0.4; isMeasuring: false }
Item {
    id: root

    property real progress
    property bool isMeasuring: false
    // The segment travels while it is on screen.
    readonly property bool sweep: isMeasuring && visible && Window.window !== null
    property real phase: 0

    implicitHeight: 4
    clip: true

    LinearProgressBar {
        objectName: "fillBar"
        anchors.fill: parent
        value: root.isMeasuring ? 0 : ScanningTableKit.fillFraction(root.progress)

        Behavior on value {
            NumberAnimation {
                duration: ScanningTableKit.fillDuration
            }
        }
    }

    Rectangle {
        objectName: "segment"
        visible: root.isMeasuring
        width: root.width * ScanningTableKit.sweepFraction
        height: root.height
        radius: height / 2
        x: root.sweep ? -width + (root.width + width) * root.phase : -width
        color: Theme.accent
    }

    NumberAnimation {
        target: root
        property: "phase"
        from: 0
        to: 1
        duration: ScanningTableKit.sweepDuration
        loops: Animation.Infinite
        running: root.sweep
    }
}
