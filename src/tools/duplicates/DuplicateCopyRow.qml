import Morvane
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// DuplicateCopyRow: one copy of an expanded group: its KEEP, DELETE or
// LOCKED tag (a button: on a copy to delete it keeps that copy instead), its
// name over its folder, a lock with the reason when the removal would refuse
// the copy, its date and size, and the reveal button. Copies other than the
// kept one are dimmed.
//
// A delegate of the list whose model is DuplicateRows, with its roles
// groupIndex, detailIndex, name, path, isKeeper, deletes, locked, dateText,
// bytes, tagHelp and reason; it calls the list's operations. The tag reads
// DELETE only on a copy the next removal takes (KEEP on a copy of a group
// left out), LOCKED on a copy the removal would refuse, which cannot be
// kept instead either. As the list's current row it holds the keyboard focus
// and draws the ring: Space keeps this copy (as its tag does) and the current
// row goes with the copy to the top of its group; Return does nothing.
Item {
    id: row

    readonly property DuplicateRows rows: ListView.view ? ListView.view.model : null
    required property int groupIndex
    required property int detailIndex
    required property string name
    required property string path
    required property bool isKeeper
    required property bool deletes
    required property bool locked
    required property string dateText
    required property double bytes
    required property string tagHelp
    required property string reason

    objectName: "copyRow"
    width: ListView.view ? ListView.view.width : implicitWidth
    // A row set aside for reuse is hidden: not drawn, not counted.
    ListView.onPooled: row.visible = false
    ListView.onReused: row.visible = true
    implicitHeight: detail.implicitHeight

    Keys.onSpacePressed: row.ListView.view.currentIndex = row.rows.keepThisCopy(row.groupIndex, row.detailIndex)
    Keys.onReturnPressed: event => event.accepted = true
    Keys.onEnterPressed: event => event.accepted = true

    ToolDetailRow {
        id: detail

        anchors.fill: parent
        name: row.name
        path: row.path
        dimmed: !row.isKeeper
        revealTabStop: false

        leading: T.AbstractButton {
            id: tag

            objectName: "fateTag"
            focusPolicy: Qt.NoFocus
            implicitWidth: implicitContentWidth
            implicitHeight: implicitContentHeight
            onClicked: row.rows.keepThisCopy(row.groupIndex, row.detailIndex)

            Accessible.name: row.tagHelp
            ToolTip.text: row.tagHelp
            ToolTip.visible: tag.hovered
            ToolTip.delay: PaneKit.appearanceDelay

            contentItem: FateTag {
                fate: row.locked ? Fate.Locked : row.deletes ? Fate.Delete : Fate.Keep
            }
            background: Item {}
        }

        LockedReason {
            reason: row.reason
            Layout.maximumWidth: 320
        }

        Text {
            objectName: "dateText"
            // Wide enough for "Sep 30, 2024 · kept" in this font.
            Layout.preferredWidth: 104
            text: row.dateText
            textFormat: Text.PlainText
            font: Fonts.text(11, Font.Normal)
            color: Theme.textTertiary
            elide: Text.ElideRight
        }

        ByteText {
            objectName: "copyBytes"
            Layout.preferredWidth: 76
            horizontalAlignment: Text.AlignRight
            bytes: row.bytes
            size: 12
            color: Theme.textPrimary
        }
    }

    FocusRing {
        gap: 0
        cornerRadius: 4
    }
}
