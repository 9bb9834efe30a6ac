import QtQuick
import QtQuick.Layouts
import Morvane

// ReviewItemRow: one item of an expanded category in the review table: its
// selection box, a folder symbol (a warning mark when the item cannot go),
// its name over its path (home folder as "~", shortened in the middle), its
// date, a reveal button and its size. The row itself takes no press; only
// the box and the reveal button do. Its tooltip is the reason the item
// cannot go.
//
//   name, path, displayPath, dateText, bytes, selected  the item's values
//   selectable  false: the box is disabled (the item can never go)
//   reason      why the item cannot go; "" for none
//   symbol, symbolColor  the symbol before the name and its colour
//   toggled()   the box was pressed
//
// 52 points in from the left, 24 at the right, 8 above and below; white at
// 0.02 behind; a Theme.rowSeparator rule along the bottom.
//
//   ReviewItemRow { width: parent.width; name: model.name; path: model.path; … onToggled: rows.toggleItemSelection(g, d) }
Item {
    id: root

    property string name
    property string path
    property string displayPath
    property string dateText
    property double bytes
    property bool selected: false
    property bool selectable: true
    property string reason
    property string symbol: "folder"
    property color symbolColor: Theme.textTertiary

    signal toggled()

    implicitHeight: layout.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        color: PaneKit.detailRowFill
    }

    HoverHandler {
        id: hover
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: PaneKit.detailIndent
        anchors.rightMargin: PaneKit.sidePadding
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: PaneKit.columnSpacing

        SelectionBox {
            objectName: "itemBox"
            size: 15
            selection: root.selected ? SelectionState.All : SelectionState.None
            enabled: root.selectable
            opacity: ButtonStyle.secondaryOpacity(enabled, false)
            onClicked: root.toggled()
        }

        SymbolIcon {
            objectName: "itemSymbol"
            name: root.symbol
            size: 12
            color: root.symbolColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "itemName"
                Layout.fillWidth: true
                text: root.name
                textFormat: Text.PlainText
                font: Fonts.text(12, Font.Normal)
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                objectName: "itemPath"
                Layout.fillWidth: true
                text: root.displayPath
                textFormat: Text.PlainText
                font: Fonts.text(10.5, Font.Normal)
                color: Theme.textTertiary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }

        // Empty without a date, so the reveal button and the size stay in line.
        Text {
            objectName: "itemDate"
            Layout.preferredWidth: 84
            text: root.dateText
            textFormat: Text.PlainText
            font: Fonts.text(11, Font.Normal)
            color: Theme.textTertiary
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        RevealButton {
            objectName: "reveal"
            url: root.path
        }

        ByteText {
            objectName: "itemSize"
            Layout.preferredWidth: 80
            horizontalAlignment: Text.AlignRight
            bytes: root.bytes
            size: 12
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.rowSeparator
    }

    ShellToolTip {
        objectName: "reasonTip"
        text: root.reason
        visible: hover.hovered && root.reason !== ""
    }
}
