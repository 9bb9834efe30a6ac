import Morvane
import QtQuick
import QtQuick.Layouts

// SystemDataProgress: what the System Data pane shows while it analyses:
// the sweep loader, the engine's last message, a 240-point bar and the
// percentage, centred in the area.
//
//   pane  the SystemDataPaneModel
Item {
    id: progress

    required property SystemDataPaneModel pane

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 14

        SweepLoader {
            Layout.alignment: Qt.AlignHCenter
            size: 44
        }
        Text {
            objectName: "progressLabel"
            Layout.alignment: Qt.AlignHCenter
            text: progress.pane.progressLabel
            textFormat: Text.PlainText
            font: Fonts.text(13, Font.Medium)
            color: Theme.textPrimary
        }
        Rectangle {
            objectName: "progressTrack"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 240
            implicitHeight: 4
            radius: 2
            color: SystemDataRules.trackFill

            Rectangle {
                objectName: "progressFill"
                width: parent.width * progress.pane.progressFill
                height: parent.height
                radius: 2
                color: Theme.accent
                Behavior on width {
                    NumberAnimation { duration: 250; easing.type: Easing.Linear }
                }
            }
        }
        Text {
            objectName: "progressPercent"
            Layout.alignment: Qt.AlignHCenter
            text: progress.pane.progressPercent
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textTertiary
        }
    }
}
