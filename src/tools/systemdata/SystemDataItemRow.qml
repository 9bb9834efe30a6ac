import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// SystemDataItemRow: one finding of an open group: its box (none for a
// protected finding), name over path (home as "~"), the reveal button (or
// "no path" when nothing is at the path any more) and its size.
//
//   model  the row's roles of SystemDataRows (name, displayPath, path,
//          exists, bytes, hasBox, selected, groupIndex, detailIndex)
//   pane   the SystemDataPaneModel whose intents the box calls
Item {
    id: row

    required property var model
    required property SystemDataPaneModel pane

    implicitHeight: cells.implicitHeight + 14
    // Set aside for reuse, it is hidden: its controls are no Tab stops.
    ListView.onPooled: row.visible = false
    ListView.onReused: row.visible = true

    Rectangle {
        objectName: "itemFill"
        anchors.fill: parent
        color: SystemDataRules.itemRowFill(hover.hovered)
    }

    HoverHandler {
        id: hover
    }

    RowLayout {
        id: cells
        x: 62
        y: 7
        width: row.width - 62 - PaneKit.sidePadding
        spacing: PaneKit.columnSpacing

        T.AbstractButton {
            id: itemBox
            objectName: "itemBox"
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            enabled: row.model.hasBox
            focusPolicy: row.model.hasBox ? Qt.TabFocus : Qt.NoFocus
            onClicked: row.pane.toggleItem(row.model.groupIndex, row.model.detailIndex)
            Keys.onReturnPressed: row.pane.toggleItem(row.model.groupIndex, row.model.detailIndex)

            contentItem: SelectionBox {
                visible: row.model.hasBox
                size: 16
                tabStop: false
                selection: row.model.selected ? SelectionState.All : SelectionState.None
                onClicked: row.pane.toggleItem(row.model.groupIndex, row.model.detailIndex)
            }
            background: Item {
                FocusRing {
                    shown: itemBox.visualFocus
                    cornerRadius: 3
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "itemName"
                Layout.fillWidth: true
                text: row.model.name
                textFormat: Text.PlainText
                font: Fonts.text(12, Font.Normal)
                color: Theme.textPrimary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Text {
                objectName: "itemPath"
                Layout.fillWidth: true
                text: row.model.displayPath
                textFormat: Text.PlainText
                font: PaneKit.pathFont
                color: Theme.textTertiary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }

        Item {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 20

            RevealButton {
                objectName: "reveal"
                visible: row.model.exists
                url: row.model.path
            }
            Text {
                objectName: "noPath"
                anchors.verticalCenter: parent.verticalCenter
                visible: !row.model.exists
                text: SystemDataRules.noPathText
                textFormat: Text.PlainText
                font: Fonts.text(10, Font.Normal)
                color: Theme.textTertiary
            }
        }

        ByteText {
            objectName: "itemSize"
            Layout.preferredWidth: 84
            horizontalAlignment: Text.AlignRight
            bytes: row.model.bytes
            size: 12
            color: Theme.textSecondary
        }
        Item {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 1
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.rowSeparator
    }
}
