import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// CleanedBanner: the strip under the smart-scan header after a clean: what
// was freed and where it went, the disk's free space, and Restore, Empty
// Trash (only when the clean moved items to the Trash; never both at once;
// it asks the Trash row's question first, centred over the window) and
// close. After an undo that could not put everything back it says so,
// with the paths as the line's tooltip. Reads the disk again each time it
// is made.
//
//   appState  the AppState whose last clean it reports
//
//   CleanedBanner { appState: AppState }
Rectangle {
    id: banner

    property AppState appState: null

    implicitHeight: row.implicitHeight + 28
    color: bannerModel.fillColor

    CleanedBannerModel {
        id: bannerModel
        appState: banner.appState
        trashMonitor: TrashMonitor
        diskMonitor: DiskMonitor
    }

    Component.onCompleted: bannerModel.appeared()

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 12

        SymbolIcon {
            objectName: "bannerSymbol"
            name: bannerModel.symbol
            size: 18
            color: bannerModel.symbolColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "freedLine"
                Layout.fillWidth: true
                text: bannerModel.freedLine
                textFormat: Text.PlainText
                font: Fonts.text(13, Font.DemiBold)
                color: Theme.textPrimary
                elide: Text.ElideRight

                HoverHandler {
                    id: freedHover
                }
                HelpTip {
                    objectName: "freedLineTip"
                    text: bannerModel.freedLineHelp
                    visible: freedHover.hovered && bannerModel.freedLineHelp !== ""
                }
            }
            Text {
                objectName: "diskLine"
                Layout.fillWidth: true
                text: bannerModel.diskLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.text(11, Font.Normal)
                color: Theme.textSecondary
            }
        }

        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }

        PlainButton {
            id: restore
            objectName: "restore"
            visible: bannerModel.movedToTrash
            enabled: bannerModel.canRestore
            title: bannerModel.restoreTitle
            font: Fonts.text(12, Font.Medium)
            opacity: enabled ? (pressed ? 0.7 : 1) : bannerModel.disabledOpacity
            leftPadding: 20
            onClicked: bannerModel.restore()

            SymbolIcon {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.uturn.backward"
                size: 12
                weight: Font.Medium
                color: Theme.accent
            }
        }

        PlainButton {
            objectName: "emptyTrash"
            visible: bannerModel.movedToTrash
            enabled: bannerModel.canEmptyTrash
            title: bannerModel.emptyTrashTitle
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
            opacity: enabled ? (pressed ? 0.7 : 1) : bannerModel.disabledOpacity
            onClicked: bannerModel.emptyTrash()
        }

        PlainButton {
            objectName: "dismiss"
            title: ""
            implicitWidth: 16
            implicitHeight: 16
            onClicked: bannerModel.dismiss()

            SymbolIcon {
                anchors.centerIn: parent
                name: "xmark"
                size: 10
                weight: Font.DemiBold
                color: Theme.textTertiary
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: bannerModel.edgeColor
    }

    ForGoodDialog {
        objectName: "bannerEmptyTrashDialog"
        parent: T.Overlay.overlay
        from: ForGoodGate.CleanedBanner
    }
}
