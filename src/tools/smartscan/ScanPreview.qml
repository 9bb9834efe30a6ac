import Morvane
import QtQuick
import QtQuick.Layouts

// ScanPreview: what the smart-scan pane shows before a scan: the eleven
// categories a scan looks at, in two columns with their safety tags, and at
// the bottom a note that a scan deletes nothing (its wording follows the
// Trash setting). Reads no scan state; fills its parent.
//
//   ScanPreview { anchors.fill: parent }
Item {
    id: preview

    ScanPreviewModel {
        id: texts
    }

    component PreviewColumn: ColumnLayout {
        id: column

        property var rows: []

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        spacing: 0

        Repeater {
            model: column.rows
            delegate: Item {
                id: row

                required property var modelData

                objectName: "previewRow " + row.modelData.name
                Layout.fillWidth: true
                implicitHeight: rowLine.implicitHeight + 18

                RowLayout {
                    id: rowLine
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10

                    Text {
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        font: Fonts.text(13, Font.Normal)
                        color: Theme.textPrimary
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 8
                    }
                    SafetyTag {
                        level: row.modelData.level
                        Layout.alignment: Qt.AlignBaseline
                    }
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Theme.rowSeparator
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 18

        Text {
            text: texts.heading
            textFormat: Text.PlainText
            font.family: Fonts.textFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
            color: Theme.textTertiary
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 32

            PreviewColumn {
                objectName: "previewLeft"
                rows: texts.leftRows
            }
            PreviewColumn {
                objectName: "previewRight"
                rows: texts.rightRows
            }
        }

        Item {
            Layout.fillHeight: true
        }

        Rectangle {
            objectName: "previewNoteCard"
            Layout.fillWidth: true
            implicitHeight: note.implicitHeight + 28
            radius: 8
            color: Theme.panelFill

            Text {
                id: note
                objectName: "previewNote"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 14
                text: texts.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.text(12, Font.Normal)
                color: Theme.textSecondary
            }
        }
    }
}
