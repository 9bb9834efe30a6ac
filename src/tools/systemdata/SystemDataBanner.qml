import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// SystemDataBanner: the strip over the System Data result after a removal:
// what moved to the Trash (or, when nothing moved, that nothing did and how
// many findings stay listed), whether the Trash still holds the space, an
// Empty Trash button while it does, and a close button.
//
//   pane  the SystemDataPaneModel whose last removal it reports
Rectangle {
    id: banner

    required property SystemDataPaneModel pane

    implicitHeight: row.implicitHeight + 24
    color: banner.pane.bannerFill

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: PaneKit.sidePadding
        anchors.rightMargin: PaneKit.sidePadding
        spacing: 12

        SymbolIcon {
            objectName: "bannerSymbol"
            name: banner.pane.bannerSymbol
            size: 16
            color: banner.pane.bannerColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "bannerTitle"
                Layout.fillWidth: true
                text: banner.pane.bannerTitle
                textFormat: Text.PlainText
                font: Fonts.text(13, Font.DemiBold)
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Text {
                objectName: "bannerDetail"
                Layout.fillWidth: true
                text: banner.pane.bannerDetail
                textFormat: Text.PlainText
                font: Fonts.text(11, Font.Normal)
                color: Theme.textSecondary
                elide: Text.ElideRight
            }
        }
        Item {
            Layout.minimumWidth: 8
        }
        T.AbstractButton {
            id: emptyButton
            objectName: "emptyTrash"
            visible: banner.pane.bannerShowsEmptyTrash
            enabled: banner.pane.emptyTrashEnabled
            focusPolicy: Qt.TabFocus
            implicitWidth: implicitContentWidth
            implicitHeight: implicitContentHeight
            onClicked: banner.pane.emptyTrash()
            Keys.onReturnPressed: banner.pane.emptyTrash()

            contentItem: Text {
                text: banner.pane.emptyTrashTitle
                textFormat: Text.PlainText
                font: Fonts.text(12, Font.Medium)
                color: Theme.accent
                opacity: emptyButton.enabled ? 1 : 0.5
            }
            background: Item {
                FocusRing {
                    shown: emptyButton.visualFocus
                    cornerRadius: 1
                }
            }
        }
        T.AbstractButton {
            id: closeButton
            objectName: "closeBanner"
            focusPolicy: Qt.TabFocus
            implicitWidth: 16
            implicitHeight: 16
            onClicked: banner.pane.dismissRemoval()
            Keys.onReturnPressed: banner.pane.dismissRemoval()

            contentItem: SymbolIcon {
                name: "xmark"
                size: 10
                weight: Font.DemiBold
                color: Theme.textTertiary
            }
            background: Item {
                FocusRing {
                    shown: closeButton.visualFocus
                    cornerRadius: 1
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: banner.pane.bannerLine
    }
}
