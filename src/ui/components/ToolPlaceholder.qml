import QtQuick
import QtQuick.Layouts
import Morvane

// ToolPlaceholder: what a tool pane's list area shows while there is no
// list: before the first scan, while work runs, or when nothing was found.
// Centred in the space it is given (give it ToolPane's placeholder slot, or
// anchors.fill). From the top: one indicator, the title, the detail and an
// optional button.
//
//   icon         system-symbol name shown when neither progress nor busy
//                applies (30 points, light, Theme.textTertiary)
//   title        the heading, 14 points semibold
//   detail       the explanation, 12 points, centred, wrapped within 380 points
//   progress     a fraction 0…1 shows a 220-point progress bar (before the
//                loader); null or undefined for none
//   isBusy       work of unknown length: a LiftingLoader after 0.4 s, in a
//                44-point slot that is reserved meanwhile
//   actionTitle  the button's title
//   action       a function run by the button; the button (a
//                SecondaryButton) exists only with both actionTitle and action
//   loaderDelay  the loader's appearance delay in ms (tests shorten it)
//
//   placeholder: Component { ToolPlaceholder {
//       icon: "doc.on.doc"; title: "No duplicates yet"
//       detail: "Choose folders and scan them for files with the same contents."
//       actionTitle: "Scan"; action: () => vm.scan() } }
Item {
    id: root

    property string icon
    property string title
    property string detail
    property var progress: null
    property bool isBusy: false
    property string actionTitle
    property var action: null
    property int loaderDelay: PaneKit.appearanceDelay

    readonly property int indicator: PaneKit.placeholderIndicator(progress, isBusy)

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 10

        Item {
            Layout.fillHeight: true
        }

        LinearProgressBar {
            objectName: "progressBar"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 220
            visible: root.indicator === PaneKit.ProgressIndicator
            value: PaneKit.placeholderProgress(root.progress)
        }

        Item {
            objectName: "loaderSlot"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            visible: root.indicator === PaneKit.LoaderIndicator

            // Restarts its wait each time the slot is shown.
            DelayedAppearance {
                objectName: "loaderDelay"
                anchors.centerIn: parent
                delay: root.loaderDelay

                LiftingLoader {
                    size: 44
                }
            }
        }

        SymbolIcon {
            objectName: "symbol"
            Layout.alignment: Qt.AlignHCenter
            visible: root.indicator === PaneKit.SymbolIndicator
            name: root.icon
            size: 30
            weight: Font.Light
            color: Theme.textTertiary
        }

        Text {
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            font: Fonts.text(14, Font.DemiBold)
            color: Theme.textPrimary
        }

        Text {
            objectName: "detail"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 380
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Fonts.text(12, Font.Normal)
            color: Theme.textTertiary
        }

        SecondaryButton {
            objectName: "action"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            visible: PaneKit.showsPlaceholderAction(root.actionTitle, PaneKit.isAction(root.action))
            title: root.actionTitle
            onClicked: PaneKit.run(root.action)
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
