pragma ComponentBehavior: Bound
import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// ElsewhereStrip: "FOUND BY THE OTHER TOOLS": a chip per tool (System Data,
// Duplicates, Large Files, Privacy) that has published a total, each opening
// asking for its tool, and how many of them are still measuring. Takes no
// room at all when there is neither a chip nor a measuring tool.
//
//   openTool(toolKey)  a chip was clicked: show that tool
//
//   ElsewhereStrip { Layout.fillWidth: true; onOpenTool: toolKey => pane.openTool(toolKey) }
Item {
    id: strip

    signal openTool(string toolKey)

    ElsewhereStripModel {
        id: stripModel
        coordinator: ScanCoordinator
        activity: ToolActivity
        onOpenTool: toolKey => strip.openTool(toolKey)
    }

    visible: stripModel.isShown
    implicitHeight: stripModel.isShown ? column.implicitHeight + 24 : 0

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.rowSeparator
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 12
        spacing: 8

        RowLayout {
            spacing: 6

            Text {
                text: stripModel.heading
                textFormat: Text.PlainText
                font.family: Fonts.textFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.4
                color: Theme.textTertiary
            }
            InlineLoader {
                visible: stripModel.measuringCount > 0
                size: 11
                tint: Theme.textTertiary
            }
            Text {
                objectName: "measuring"
                visible: stripModel.measuringCount > 0
                text: stripModel.measuringText
                textFormat: Text.PlainText
                font: Fonts.text(11, Font.Normal)
                color: Theme.textSubtitle
            }
        }

        RowLayout {
            objectName: "chips"
            Layout.fillWidth: true
            spacing: 8

            Repeater {
                model: stripModel.chips
                delegate: T.AbstractButton {
                    id: chip

                    required property var modelData

                    objectName: "chip " + chip.modelData.section
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    padding: 0
                    implicitWidth: chipRow.implicitWidth + 22
                    implicitHeight: chipRow.implicitHeight + 14
                    opacity: pressed ? 0.7 : 1
                    onClicked: stripModel.open(chip.modelData.section)

                    background: Rectangle {
                        radius: 7
                        color: Theme.panelFill

                        HoverFill {
                            shown: chip.hovered
                            radius: parent.radius
                        }

                        FocusRing {
                            shown: chip.visualFocus
                            cornerRadius: 7
                        }
                    }

                    RowLayout {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 7

                        SymbolIcon {
                            name: chip.modelData.symbol
                            size: 11
                            color: Theme.textTertiary
                        }
                        Text {
                            text: chip.modelData.sizeText
                            textFormat: Text.PlainText
                            font: Fonts.text(12, Font.DemiBold)
                            color: Theme.textPrimary
                        }
                        Text {
                            text: chip.modelData.note
                            textFormat: Text.PlainText
                            font: Fonts.text(11, Font.Normal)
                            color: Theme.textSubtitle
                        }
                    }

                    HelpTip {
                        text: chip.modelData.tooltip
                        visible: chip.hovered
                    }
                }
            }

            Item {
                Layout.fillWidth: true
            }
        }
    }
}
