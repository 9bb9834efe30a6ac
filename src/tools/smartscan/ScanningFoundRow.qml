import QtQuick
import Morvane

// ScanningFoundRow: one row of the scanning table: a category's name, its
// safety ("scanning…" while it is the one under way), its item count and its
// size, in the columns of ScanningTableKit.columns.
//
//   name        the category's name
//   safety      a Safety level (ignored while inProgress)
//   inProgress  the category being scanned: dimmer name and size
//   items       number of items
//   bytes       bytes found
//
// 24 points at the sides, 11 above and below, a Theme.rowSeparator rule
// along the bottom.
//
//   ScanningFoundRow { width: parent.width; name: "Logs"; safety: Safety.Safe; items: 3; bytes: 1200 }
Item {
    id: root

    property string name
    property int safety: Safety.Safe
    property bool inProgress: false
    property double items
    property double bytes

    readonly property var widths: PaneKit.columnWidths(ScanningTableKit.columns, width - 2 * PaneKit.sidePadding)

    implicitHeight: Math.max(nameText.implicitHeight, sizeText.implicitHeight) + 22

    Row {
        x: PaneKit.sidePadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: PaneKit.columnSpacing

        Text {
            id: nameText
            objectName: "name"
            width: root.widths[0]
            anchors.verticalCenter: parent.verticalCenter
            text: root.name
            textFormat: Text.PlainText
            font: Fonts.text(13, Font.Normal)
            color: ScanningTableKit.nameColor(root.inProgress)
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Item {
            width: root.widths[1]
            height: safetyTag.implicitHeight
            anchors.verticalCenter: parent.verticalCenter

            SafetyTag {
                id: safetyTag
                objectName: "safety"
                visible: !root.inProgress
                level: root.safety
            }

            Text {
                objectName: "scanningText"
                visible: root.inProgress
                anchors.verticalCenter: parent.verticalCenter
                text: ScanningTableKit.inProgressText
                textFormat: Text.PlainText
                font: Fonts.text(11, Font.Normal)
                color: Theme.textTertiary
            }
        }

        Text {
            objectName: "items"
            width: root.widths[2]
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: Number(root.items).toFixed(0)
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
        }

        ByteText {
            id: sizeText
            objectName: "size"
            width: root.widths[3]
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            bytes: root.bytes
            size: 13
            weight: ScanningTableKit.sizeWeight(root.inProgress)
            color: ScanningTableKit.sizeColor(root.inProgress)
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.rowSeparator
    }
}
