import Morvane
import QtQuick

// UninstallerAppRow: one application of the uninstaller's list: its icon and
// name, its identifier and its size under the list's columns, and a chevron.
// A click anywhere on the row opens it.
//
//   appName, appBundleID, bytes   what the row shows (the identifier with
//                                 its installation when not the user's)
//   iconImage, iconName           its icon (UninstallerAppIcon)
//   columnWidths                  the three column widths (PaneKit.columnWidths)
//   focused                       draws the keyboard focus ring
//   opened()                      the row was clicked
Item {
    id: row

    property string appName
    property string appBundleID
    property double bytes
    property var iconImage
    property string iconName
    property var columnWidths: [0, 0, 0]
    property bool focused: false
    signal opened()

    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        color: PaneKit.groupRowFill(hover.hovered)
    }
    HoverHandler { id: hover }
    MouseArea {
        objectName: "appRowArea"
        anchors.fill: parent
        onClicked: row.opened()
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: PaneKit.sidePadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: PaneKit.columnSpacing

        Item {
            width: row.columnWidths[0] ?? 0
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            UninstallerAppIcon {
                id: icon
                objectName: "appIcon"
                width: 22
                height: 22
                image: row.iconImage
                iconName: row.iconName
            }
            Text {
                anchors.left: icon.right
                anchors.leftMargin: PaneKit.columnSpacing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.appName
                textFormat: Text.PlainText
                font: Theme.rowTitleFont
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
        }
        Text {
            width: row.columnWidths[1] ?? 0
            anchors.verticalCenter: parent.verticalCenter
            text: row.appBundleID
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textTertiary
            elide: Text.ElideMiddle
        }
        ByteText {
            width: row.columnWidths[2] ?? 0
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            bytes: row.bytes
            size: 13
            weight: Font.DemiBold
        }
    }
    SymbolIcon {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 10
        weight: Font.DemiBold
        color: Theme.textTertiary
    }

    FocusRing {
        shown: row.focused
        gap: 0
        cornerRadius: 4
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.rowSeparator
    }
}
