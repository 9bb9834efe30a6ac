import QtQuick
import QtQuick.Layouts
import Morvane

// ToolDetailRow: one member of an expanded group: the pane's item at the
// left, the member's name over its folder line, the pane's items at the
// right and a reveal button.
//
//   name      first line, shown verbatim, 12 points, one line, shortened in
//             the middle
//   path      the member's location (absolute path or file URL), or empty:
//             gives the folder line (PaneKit.displayPath: "~/Documents/") and
//             the RevealButton; without it the name stands alone
//   dimmed    the name in Theme.textSecondary instead of Theme.textPrimary
//   revealTabStop  Tab reaches the reveal button (default); false where the
//             row itself takes the focus
//   leading   items at the left end, e.g. a FateTag (none: no room taken)
//   trailing  (default) items before the reveal button, 12 points apart
//
// 52 points in from the left (where a group row's chevron starts), 24 at the
// right, 8 above and below; white at 0.02 behind; a Theme.rowSeparator rule
// along the bottom. No hover look, no click of its own.
//
//   ToolDetailRow {
//       width: ListView.view.width
//       name: model.name; path: model.path; dimmed: model.kept
//       leading: FateTag { fate: model.kept ? Fate.Keep : Fate.Delete }
//       ByteText { bytes: model.bytes; size: 12 }
//   }
Item {
    id: root

    property string name
    property var path
    property bool dimmed: false
    property bool revealTabStop: true
    property alias leading: leadingItems.data
    default property alias trailing: trailingItems.data

    readonly property bool hasPath: PaneKit.hasPath(path)

    implicitHeight: layout.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        color: PaneKit.detailRowFill
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: PaneKit.detailIndent
        anchors.rightMargin: PaneKit.sidePadding
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        RowLayout {
            id: leadingItems
            spacing: 12
            visible: children.length > 0
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "name"
                Layout.fillWidth: true
                text: root.name
                textFormat: Text.PlainText
                font: Fonts.text(12, Font.Normal)
                color: PaneKit.detailNameColor(root.dimmed)
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }

            Text {
                objectName: "folderLine"
                Layout.fillWidth: true
                visible: root.hasPath
                text: PaneKit.displayPath(root.path)
                textFormat: Text.PlainText
                font: PaneKit.pathFont
                color: Theme.textTertiary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }

        RowLayout {
            id: trailingItems
            spacing: 12
            visible: children.length > 0
        }

        RevealButton {
            objectName: "reveal"
            visible: root.hasPath
            focusPolicy: root.revealTabStop ? Qt.TabFocus : Qt.NoFocus
            url: root.path
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.rowSeparator
    }
}
