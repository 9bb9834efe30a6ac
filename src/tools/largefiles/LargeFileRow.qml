import Morvane
import QtQuick
import QtQuick.Layouts

// LargeFileRow: one file of the Large Files list, its cells under the column
// titles: the check box, the name over its folder, the kind, when it was last
// opened (in the warning colour when never or not for over a year), the
// reveal button and the size. A locked file (one the move to the Trash would
// refuse, or refused) has a lock in place of its check box, its name dimmed
// and why after it. Only the check box and the reveal button take the
// pointer. As the list's current row it holds the keyboard focus and draws
// the ring: Space ticks the file (nothing for a locked one), Return does
// nothing.
//
//   finder   the pane's LargeFileFinderModel (its toggleSelection)
//   columns  the pane's column list, so the cells line up with the titles
//   the row's model roles: fileId, name, folder, path, kind, lastOpened,
//   lastOpenedWarns, size, selected, locked, reason
Item {
    id: row

    required property LargeFileFinderModel finder
    required property var columns
    required property var fileId
    required property string name
    required property string folder
    required property string path
    required property string kind
    required property string lastOpened
    required property bool lastOpenedWarns
    required property double size
    required property bool selected
    required property bool locked
    required property string reason

    readonly property var widths: PaneKit.columnWidths(columns, width - 2 * PaneKit.sidePadding)

    objectName: "fileRow " + name
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: cells.implicitHeight + 20

    ListView.onReused: row.opacity = 1
    Keys.onSpacePressed: row.finder.toggleSelection(row.fileId)
    Keys.onReturnPressed: event => event.accepted = true
    Keys.onEnterPressed: event => event.accepted = true

    RowLayout {
        id: cells

        x: PaneKit.sidePadding
        y: 10
        width: row.width - 2 * PaneKit.sidePadding
        spacing: PaneKit.columnSpacing

        Item {
            Layout.preferredWidth: row.widths[0]
            Layout.preferredHeight: 16

            SelectionBox {
                objectName: "checkBox"
                visible: !row.locked
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                tabStop: false
                selection: row.selected ? SelectionState.All : SelectionState.None
                onClicked: row.finder.toggleSelection(row.fileId)
            }
            SymbolIcon {
                objectName: "lockMark"
                visible: row.locked
                anchors.centerIn: parent
                name: "lock.fill"
                size: 12
                color: Theme.textTertiary
            }
        }

        ColumnLayout {
            Layout.preferredWidth: row.widths[1]
            Layout.maximumWidth: row.widths[1]
            spacing: 1

            // The name as wide as it is (elided when the line is short), and
            // why the file is locked right after it.
            Item {
                Layout.fillWidth: true
                implicitHeight: nameText.implicitHeight

                Text {
                    id: nameText
                    objectName: "name"
                    width: Math.min(implicitWidth, parent.width - (lockNote.visible ? lockNote.width + 6 : 0))
                    text: row.name
                    textFormat: Text.PlainText
                    font: Fonts.text(13, Font.Normal)
                    color: row.locked ? Theme.textSecondary : Theme.textPrimary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }

                LockedReason {
                    id: lockNote
                    x: nameText.width + 6
                    width: Math.min(implicitWidth, parent.width / 2)
                    anchors.verticalCenter: nameText.verticalCenter
                    reason: row.reason
                    showsLock: false
                }
            }

            Text {
                objectName: "folder"
                Layout.fillWidth: true
                text: row.folder
                textFormat: Text.PlainText
                font: PaneKit.pathFont
                color: Theme.textTertiary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }

        Text {
            objectName: "kind"
            Layout.preferredWidth: row.widths[2]
            text: row.kind
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            objectName: "lastOpened"
            Layout.preferredWidth: row.widths[3]
            text: row.lastOpened
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: row.finder.lastOpenedColor(row.lastOpenedWarns)
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Item {
            Layout.preferredWidth: row.widths[4]
            Layout.preferredHeight: 20

            RevealButton {
                objectName: "reveal"
                anchors.centerIn: parent
                focusPolicy: Qt.NoFocus
                url: row.path
            }
        }

        ByteText {
            objectName: "size"
            Layout.preferredWidth: row.widths[5]
            horizontalAlignment: Text.AlignRight
            bytes: row.size
            size: 13
            weight: Font.DemiBold
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.rowSeparator
    }

    FocusRing {
        gap: 0
        cornerRadius: 4
    }
}
