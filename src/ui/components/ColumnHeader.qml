import QtQuick
import Morvane

// ColumnHeader: the band of column titles above a table's rows.
//
//   columns  the columns, left to right, each a plain object:
//              { title: "SIZE", width: 90, alignment: Qt.AlignRight }
//            `width` left out: the column shares the free width with the
//            other such columns; `alignment` left out: Qt.AlignLeft.
//            Titles are shown as given (callers pass capitals, or "").
//   widths   read-only: each column's width. A row lines its cells up with
//            the titles by laying them out the same way: 24 points in from
//            both sides, 12 points apart, widths from
//            PaneKit.columnWidths(columns, rowWidth - 2 * PaneKit.sidePadding).
//
// 8 points above and below the titles, on Theme.panelFill, with a
// Theme.separator line along the top and a Theme.rowSeparator line along
// the bottom. An empty list still shows the band.
//
//   ColumnHeader { width: parent.width; columns: [{ title: "NAME" }, { title: "SIZE", width: 90, alignment: Qt.AlignRight }] }
Rectangle {
    id: root

    property var columns: []
    readonly property var widths: PaneKit.columnWidths(columns, width - 2 * PaneKit.sidePadding)

    implicitHeight: titles.implicitHeight + 16
    color: Theme.panelFill

    Row {
        id: titles
        x: PaneKit.sidePadding
        y: 8
        spacing: PaneKit.columnSpacing

        Repeater {
            model: PaneKit.columnCells(root.columns, root.width - 2 * PaneKit.sidePadding)

            Text {
                required property var modelData

                width: modelData.width
                text: modelData.title
                textFormat: Text.PlainText
                font: PaneKit.columnTitleFont
                color: Theme.textTertiary
                horizontalAlignment: modelData.alignment
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.separator
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.rowSeparator
    }
}
