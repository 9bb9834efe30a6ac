import QtQuick
import QtQuick.Layouts
import Morvane

// ToolFooter: the bar along the bottom of a tool pane that removes a
// selection. Three looks, chosen from isBusy and progress:
//   at rest              selectionSummary over explanation; the removal
//                        button titled buttonTitle, enabled when isEnabled
//   busy, no progress    the same two lines; "Working…", disabled; Stop
//   busy with progress   "Removing 3 of 5 · 1.2 MB so far", a progress bar
//                        (at most 320 points) and the current item's name
//                        ("Starting…" before the first); "Working…",
//                        disabled; Stop
// Stop is offered only while busy and only when stopAction is set.
//
//   selectionSummary  first line at rest, shown verbatim
//   explanation       second line at rest: what the button will do; wraps
//   buttonTitle       the removal button's title when not busy
//   isEnabled         the removal button may be pressed (when not busy)
//   isBusy            a removal is running
//   progress          the running batch's progress, an object with
//                     completed, total, currentName and freed
//                     (PaneKit::progressValue in C++), or null
//   stopAction        a function run by Stop, or null for no Stop
//   action            a function run by the removal button
//
//   footer: ToolFooter {
//       selectionSummary: vm.summary; explanation: "Selected files move to the Trash."
//       buttonTitle: "Move to Trash"; isEnabled: vm.hasSelection
//       isBusy: vm.isRemoving; progress: vm.progress
//       stopAction: () => vm.stopRemoving(); action: () => vm.remove()
//   }
Rectangle {
    id: root

    property string selectionSummary
    property string explanation
    property string buttonTitle
    property bool isEnabled: true
    property bool isBusy: false
    property var progress: null
    property var stopAction: null
    property var action: null

    readonly property int look: PaneKit.footerLook(isBusy, progress)

    implicitHeight: row.implicitHeight + 24
    color: Theme.panelFill

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: PaneKit.sidePadding
        anchors.rightMargin: PaneKit.sidePadding
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 16

        ColumnLayout {
            objectName: "resting"
            Layout.fillWidth: true
            visible: root.look !== PaneKit.Removing
            spacing: 1

            Text {
                objectName: "summary"
                Layout.fillWidth: true
                text: root.selectionSummary
                textFormat: Text.PlainText
                font: Fonts.text(13, Font.DemiBold)
                color: Theme.textPrimary
                elide: Text.ElideRight
            }

            Text {
                objectName: "explanation"
                Layout.fillWidth: true
                text: root.explanation
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.text(11, Font.Normal)
                color: Theme.textSubtitle
            }
        }

        ColumnLayout {
            objectName: "removing"
            Layout.fillWidth: true
            visible: root.look === PaneKit.Removing
            spacing: 4

            Text {
                objectName: "progressLine"
                Layout.fillWidth: true
                text: PaneKit.footerProgressLine(root.progress)
                textFormat: Text.PlainText
                font: Fonts.text(13, Font.DemiBold)
                color: Theme.textPrimary
                elide: Text.ElideRight
            }

            LinearProgressBar {
                objectName: "progressBar"
                Layout.fillWidth: true
                Layout.maximumWidth: 320
                value: PaneKit.footerBarValue(root.progress)
            }

            Text {
                objectName: "nameLine"
                Layout.fillWidth: true
                text: PaneKit.footerNameLine(root.progress)
                textFormat: Text.PlainText
                font: Fonts.text(11, Font.Normal)
                color: Theme.textSubtitle
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }

        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }

        SecondaryButton {
            objectName: "stop"
            visible: PaneKit.footerShowsStop(root.isBusy, PaneKit.isAction(root.stopAction))
            title: PaneKit.stopTitle
            onClicked: PaneKit.run(root.stopAction)
        }

        PrimaryButton {
            objectName: "removal"
            title: PaneKit.footerButtonTitle(root.isBusy, root.buttonTitle)
            enabled: PaneKit.footerButtonEnabled(root.isBusy, root.isEnabled)
            onClicked: PaneKit.run(root.action)
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.separator
    }
}
