import Morvane
import QtQuick

// UninstallerLeftoverRow: one leftover of the reviewed application: its check
// box, its name over its folder, what kind of data it is, a reveal button and
// its size, under the review's columns. A locked leftover (one Uninstall
// would not take) has a lock in place of its check box, its name dimmed and
// why after it. Hovering the row shows its kind's tooltip (the reveal button
// has its own).
//
//   leftoverName, leftoverFolder, leftoverPath  the entry ("~/.cache/" style folder)
//   categoryText, categoryNote, warns           the kind (warns: kept by default)
//   categoryTip                                 the kind's tooltip
//   bytes, isSelected                           size and selection
//   locked, reason                              Uninstall would not take it, and why
//   columnWidths                                the five column widths
//   focused                                     draws the keyboard focus ring
//   toggled()                                   the check box was clicked
Item {
    id: row

    property string leftoverName
    property string leftoverFolder
    property string leftoverPath
    property string categoryText
    property string categoryNote
    property string categoryTip
    property bool warns: false
    property double bytes
    property bool isSelected: false
    property bool locked: false
    property string reason
    property var columnWidths: [0, 0, 0, 0, 0]
    property bool focused: false
    signal toggled()

    implicitHeight: 46

    HoverHandler { id: hover }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: PaneKit.sidePadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: PaneKit.columnSpacing

        Item {
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            SelectionBox {
                objectName: "leftoverBox"
                visible: !row.locked
                size: 16
                tabStop: false
                selection: row.isSelected ? SelectionState.All : SelectionState.None
                onClicked: row.toggled()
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
        Item {
            width: row.columnWidths[1] ?? 0
            height: names.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            Column {
                id: names
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 1
                // The name as wide as it is, and why it is locked after it.
                Item {
                    width: parent.width
                    height: nameText.implicitHeight
                    Text {
                        id: nameText
                        objectName: "leftoverName"
                        width: Math.min(implicitWidth, parent.width - (lockNote.visible ? lockNote.width + 6 : 0))
                        text: row.leftoverName
                        textFormat: Text.PlainText
                        font: Fonts.text(12)
                        color: row.locked ? Theme.textSecondary : Theme.textPrimary
                        elide: Text.ElideMiddle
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
                    width: parent.width
                    text: row.leftoverFolder
                    textFormat: Text.PlainText
                    font: Fonts.text(10)
                    color: Theme.textTertiary
                    elide: Text.ElideMiddle
                }
            }
        }
        Column {
            objectName: "leftoverKind"
            width: row.columnWidths[2] ?? 0
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: row.categoryText
                textFormat: Text.PlainText
                font: Fonts.text(11, Font.Medium)
                color: row.warns ? Theme.warning : Theme.textSubtitle
            }
            Text {
                text: row.categoryNote
                textFormat: Text.PlainText
                font: Fonts.text(10)
                color: Theme.textTertiary
            }
        }
        Item {
            width: row.columnWidths[3] ?? 0
            height: reveal.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            RevealButton {
                id: reveal
                objectName: "leftoverReveal"
                anchors.centerIn: parent
                focusPolicy: Qt.NoFocus
                url: row.leftoverPath
            }
        }
        ByteText {
            objectName: "leftoverSize"
            width: row.columnWidths[4] ?? 0
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            bytes: row.bytes
            size: 13
            weight: Font.DemiBold
        }
    }

    HelpTip {
        objectName: "leftoverTip"
        text: row.categoryTip
        visible: hover.hovered && !reveal.hovered && !lockNote.tipShown && row.categoryTip !== ""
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
