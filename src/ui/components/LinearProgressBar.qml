import QtQuick
import Morvane

// LinearProgressBar: a determinate progress bar: a rounded 4-point track of
// white at 0.1 with the done part in Theme.accent. ToolFooter and
// ToolPlaceholder show it.
//
//   value  0…1 (values outside are clamped); set the width from outside
//
//   LinearProgressBar { width: 220; value: 0.4 }
Item {
    id: root

    property real value

    implicitHeight: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: PaneKit.progressTrack
    }

    Rectangle {
        objectName: "progressFill"
        height: parent.height
        width: parent.width * Math.max(0, Math.min(1, root.value))
        radius: height / 2
        color: Theme.accent
    }
}
