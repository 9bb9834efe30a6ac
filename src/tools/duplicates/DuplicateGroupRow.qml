import Morvane
import QtQuick
import QtQuick.Layouts

// DuplicateGroupRow: one group of the duplicate finder's list: its check box,
// chevron and title (the first copy's name), then the number of copies, the
// size of one copy and what the group frees, under the COPIES, EACH and
// RECLAIMABLE columns. A click on the box toggles the group's copies to
// delete; a click elsewhere shows or hides its copies.
//
// A delegate of the list whose model is DuplicateRows, with its roles
// groupIndex, isExpanded, title, selection, selectable, copyCount,
// eachBytes and reclaimable; it calls the list's operations. A group with no
// copy to delete (none the removal could take) draws its box dimmed. As the list's current row
// it hands the keyboard focus to its group row (ring, Space, Right, Left).
FocusScope {
    id: row

    readonly property DuplicateRows rows: ListView.view ? ListView.view.model : null
    required property int groupIndex
    required property bool isExpanded
    required property string title
    required property int selection
    required property int copyCount
    required property double eachBytes
    required property double reclaimable
    required property bool selectable

    objectName: "groupRow"
    width: ListView.view ? ListView.view.width : implicitWidth
    // A row set aside for reuse is hidden: not drawn, not counted.
    ListView.onPooled: row.visible = false
    ListView.onReused: row.visible = true
    implicitHeight: group.implicitHeight

    ToolGroupRow {
        id: group
        objectName: "group"

        anchors.fill: parent
        focus: true
        activeFocusOnTab: false
        selection: row.selection
        selectable: row.selectable
        isExpanded: row.isExpanded
        title: row.title
        selectionAction: () => row.rows.toggleGroupSelection(row.groupIndex)
        expandAction: () => row.rows.toggleExpanded(row.groupIndex)

        Text {
            objectName: "copyCount"
            Layout.preferredWidth: 72
            horizontalAlignment: Text.AlignRight
            text: String(row.copyCount)
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
        }

        ByteText {
            objectName: "eachBytes"
            Layout.preferredWidth: 76
            horizontalAlignment: Text.AlignRight
            bytes: row.eachBytes
            size: 12
            color: Theme.textSubtitle
        }

        ByteText {
            objectName: "reclaimable"
            Layout.preferredWidth: 88
            horizontalAlignment: Text.AlignRight
            bytes: row.reclaimable
            size: 13
            weight: Font.DemiBold
            color: Theme.textPrimary
        }
    }
}
