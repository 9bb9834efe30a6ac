import Morvane
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// SystemDataCategoryRow: the header line of one group of System Data
// findings: its box (none when nothing in it can be selected), the chevron,
// symbol, name, count and explanation (a button that opens or closes the
// group), the safety summary, its share of the whole and its size. Cells
// line up with the list's column titles.
//
// Keys: on either of its controls Right opens the group and Left closes it,
// the focus staying where it is, as on the smart scan's categories. A row
// set aside for reuse is hidden, so its controls are no Tab stops.
//
//   model  the row's roles of SystemDataRows (name, title, symbol, symbolColor,
//          countText, explanation, tagText, tagColor, shareText, bytes,
//          selection, hasBox, boxHelp, highlighted, isExpanded, groupIndex)
//   pane   the SystemDataPaneModel whose intents the controls call
Item {
    id: row

    required property var model
    required property SystemDataPaneModel pane

    readonly property var widths: PaneKit.columnWidths(SystemDataRules.columns, width - 2 * PaneKit.sidePadding)

    implicitHeight: cells.height + 22
    ListView.onPooled: row.visible = false
    ListView.onReused: row.visible = true

    Keys.onPressed: event => {
        if (!PaneKit.isDisclosureKey(event.key))
            return;
        if (PaneKit.togglesDisclosure(event.key, row.model.isExpanded))
            row.pane.toggleExpanded(row.model.groupIndex);
        event.accepted = true;
    }

    Rectangle {
        objectName: "groupFill"
        anchors.fill: parent
        color: SystemDataRules.groupFill(row.model.highlighted, hover.hovered || label.visualFocus)
    }

    HoverHandler {
        id: hover
    }

    // Each cell takes its column's width, so that it lines up with the
    // column titles; the label's column wraps the explanation inside it.
    Row {
        id: cells
        x: PaneKit.sidePadding
        y: 11
        spacing: PaneKit.columnSpacing

        T.AbstractButton {
            id: groupBox
            objectName: "groupBox"
            property string categoryName: row.model.name
            width: row.widths[0]
            height: 16
            enabled: row.model.hasBox
            focusPolicy: row.model.hasBox ? Qt.TabFocus : Qt.NoFocus
            hoverEnabled: true
            Accessible.name: row.model.boxHelp
            onClicked: row.pane.toggleGroup(row.model.groupIndex)
            Keys.onReturnPressed: row.pane.toggleGroup(row.model.groupIndex)

            contentItem: SelectionBox {
                visible: row.model.hasBox
                size: 16
                tabStop: false
                selection: row.model.selection
                onClicked: row.pane.toggleGroup(row.model.groupIndex)
            }
            background: Item {
                FocusRing {
                    shown: groupBox.visualFocus
                    cornerRadius: 3
                }
            }
            ToolTip.text: row.model.boxHelp
            ToolTip.visible: groupBox.hovered && row.model.hasBox
            ToolTip.delay: 600
        }

        T.AbstractButton {
            id: label
            objectName: "groupLabel"
            property string categoryName: row.model.name
            width: row.widths[1]
            implicitHeight: contentItem.implicitHeight
            focusPolicy: Qt.TabFocus
            onClicked: row.pane.toggleExpanded(row.model.groupIndex)
            Keys.onReturnPressed: row.pane.toggleExpanded(row.model.groupIndex)

            contentItem: Item {
                implicitHeight: childrenRect.height

                Row {
                    width: parent.width
                    spacing: 10

                    SymbolIcon {
                        objectName: "chevron"
                        y: 4
                        width: 10
                        name: "chevron.right"
                        size: 9
                        weight: Font.Bold
                        color: Theme.textTertiary
                        rotation: row.model.isExpanded ? 90 : 0
                    }
                    SymbolIcon {
                        y: 2
                        width: 16
                        name: row.model.symbol
                        size: 12
                        color: row.model.symbolColor
                    }
                    Column {
                        width: Math.max(0, parent.width - 10 - 16 - 2 * parent.spacing)
                        spacing: 3

                        Row {
                            spacing: 8
                            Text {
                                objectName: "groupName"
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.model.title
                                textFormat: Text.PlainText
                                font: Fonts.text(13, Font.Medium)
                                color: Theme.textPrimary
                            }
                            Text {
                                objectName: "groupCount"
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.model.countText
                                textFormat: Text.PlainText
                                font: Fonts.text(11, Font.Normal)
                                color: Theme.textSubtitle
                            }
                        }
                        Text {
                            objectName: "groupExplanation"
                            width: parent.width
                            text: row.model.explanation
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Fonts.lineHeight(font, 2)
                            font: Fonts.text(11.5, Font.Normal)
                            color: Theme.textSecondary
                        }
                    }
                }
            }
            background: Item {
                FocusRing {
                    shown: label.visualFocus
                    cornerRadius: 3
                }
            }
        }

        Text {
            objectName: "groupTag"
            width: row.widths[2]
            text: row.model.tagText
            textFormat: Text.PlainText
            font: Fonts.text(11, Font.Medium)
            color: row.model.tagColor
        }
        Text {
            objectName: "groupShare"
            width: row.widths[3]
            horizontalAlignment: Text.AlignRight
            text: row.model.shareText
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
        }
        ByteText {
            objectName: "groupSize"
            width: row.widths[4]
            horizontalAlignment: Text.AlignRight
            bytes: row.model.bytes
            size: 13
            weight: Font.DemiBold
            color: Theme.textPrimary
        }
        Item {
            width: row.widths[5]
            height: 1
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.rowSeparator
    }
}
