import Morvane
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// SystemDataCategoryRow: the header line of one group of System Data
// findings: its box (none when nothing in it can be selected), the chevron,
// symbol, name, count and explanation (a button that opens or closes the
// group), the safety summary, its share of the whole and its size. Cells
// line up with the list's column titles.
//
//   model  the row's roles of SystemDataRows (name, symbol, symbolColor,
//          countText, explanation, tagText, tagColor, shareText, bytes,
//          selection, hasBox, boxHelp, highlighted, isExpanded, groupIndex)
//   pane   the SystemDataPaneModel whose intents the controls call
Item {
    id: row

    required property var model
    required property SystemDataPaneModel pane

    readonly property var widths: PaneKit.columnWidths(SystemDataRules.columns, width - 2 * PaneKit.sidePadding)

    implicitHeight: cells.implicitHeight + 22

    Rectangle {
        objectName: "groupFill"
        anchors.fill: parent
        color: SystemDataRules.groupFill(row.model.highlighted, hover.hovered || label.visualFocus)
    }

    HoverHandler {
        id: hover
    }

    RowLayout {
        id: cells
        x: PaneKit.sidePadding
        y: 11
        width: row.width - 2 * PaneKit.sidePadding
        spacing: PaneKit.columnSpacing

        T.AbstractButton {
            id: groupBox
            objectName: "groupBox"
            property string categoryName: row.model.name
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            enabled: row.model.hasBox
            focusPolicy: row.model.hasBox ? Qt.TabFocus : Qt.NoFocus
            hoverEnabled: true
            Accessible.name: row.model.boxHelp
            onClicked: row.pane.toggleGroup(row.model.groupIndex)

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
            Layout.preferredWidth: row.widths[1]
            Layout.alignment: Qt.AlignTop
            focusPolicy: Qt.TabFocus
            onClicked: row.pane.toggleExpanded(row.model.groupIndex)

            contentItem: RowLayout {
                spacing: 10

                SymbolIcon {
                    objectName: "chevron"
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 4
                    Layout.preferredWidth: 10
                    name: "chevron.right"
                    size: 9
                    weight: Font.Bold
                    color: Theme.textTertiary
                    rotation: row.model.isExpanded ? 90 : 0
                }
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 2
                    Layout.preferredWidth: 16
                    name: row.model.symbol
                    size: 12
                    color: row.model.symbolColor
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3

                    RowLayout {
                        spacing: 8
                        Text {
                            objectName: "groupName"
                            text: row.model.name
                            textFormat: Text.PlainText
                            font: Fonts.text(13, Font.Medium)
                            color: Theme.textPrimary
                        }
                        Text {
                            objectName: "groupCount"
                            text: row.model.countText
                            textFormat: Text.PlainText
                            font: Fonts.text(11, Font.Normal)
                            color: Theme.textSubtitle
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.model.explanation
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Fonts.lineHeight(font, 2)
                        font: Fonts.text(11, Font.Normal)
                        color: Theme.textSecondary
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
            Layout.preferredWidth: 128
            Layout.alignment: Qt.AlignTop
            text: row.model.tagText
            textFormat: Text.PlainText
            font: Fonts.text(11, Font.Medium)
            color: row.model.tagColor
        }
        Text {
            objectName: "groupShare"
            Layout.preferredWidth: 56
            Layout.alignment: Qt.AlignTop
            horizontalAlignment: Text.AlignRight
            text: row.model.shareText
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
        }
        ByteText {
            Layout.preferredWidth: 84
            Layout.alignment: Qt.AlignTop
            horizontalAlignment: Text.AlignRight
            bytes: row.model.bytes
            size: 13
            weight: Font.DemiBold
            color: Theme.textPrimary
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
