import QtQuick
import QtQuick.Layouts
import Morvane

// ToolGroupRow: one group of a two-level list: selection box, disclosure
// chevron, title and the pane's own content at the right.
//
//   selection        SelectionState of the group's members
//   selectable       false: no member can be selected; the box is drawn dimmed
//   isExpanded       the group's members are shown below it (chevron down)
//   title            shown verbatim in Theme.rowTitleFont, one line,
//                    shortened in the middle
//   selectionAction  a function run when the selection box is pressed; without
//                    one the box takes presses and does nothing
//   expandAction     a function run by a click anywhere else on the row;
//                    without one such clicks do nothing
//   trailing         (default) the items at the right end, e.g. ByteText;
//                    12 points apart
//
// 24 points at the sides, 10 above and below; white at 0.03 under the
// pointer; a Theme.rowSeparator rule along the bottom.
//
// Tab reaches the row (its box is not a stop of its own): Space runs
// selectionAction, Right opens a closed group, Left closes an open one,
// Return and Enter toggle it; a focus ring lines the row meanwhile.
//
//   ToolGroupRow {
//       width: ListView.view.width
//       selection: model.selection; isExpanded: model.isExpanded; title: model.title
//       selectionAction: () => vm.toggleGroup(model.groupIndex)
//       expandAction: () => vm.rows.toggleExpanded(model.groupIndex)
//       ByteText { bytes: model.bytes; size: 12; color: Theme.textSecondary }
//   }
Item {
    id: root

    property int selection: SelectionState.None
    property bool selectable: true
    property bool isExpanded: false
    property string title
    property var selectionAction: null
    property var expandAction: null
    default property alias trailing: trailingItems.data

    implicitHeight: layout.implicitHeight + 20
    activeFocusOnTab: true

    Keys.onSpacePressed: PaneKit.run(root.selectionAction)
    Keys.onPressed: (event) => {
        if (!PaneKit.isDisclosureKey(event.key))
            return;
        if (PaneKit.togglesDisclosure(event.key, root.isExpanded))
            PaneKit.run(root.expandAction);
        event.accepted = true;
    }

    Rectangle {
        objectName: "hoverFill"
        anchors.fill: parent
        color: PaneKit.groupRowFill(hover.hovered)
    }

    HoverHandler {
        id: hover
    }

    // Below the box, so a press on the box is the box's alone.
    MouseArea {
        objectName: "rowArea"
        anchors.fill: parent
        onClicked: PaneKit.run(root.expandAction)
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: PaneKit.sidePadding
        anchors.rightMargin: PaneKit.sidePadding
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        SelectionBox {
            objectName: "selectionBox"
            size: 16
            selection: root.selection
            tabStop: false
            opacity: ButtonStyle.secondaryOpacity(root.selectable, false)
            onClicked: PaneKit.run(root.selectionAction)
        }

        SymbolIcon {
            objectName: "chevron"
            Layout.preferredWidth: 14
            name: PaneKit.chevronSymbol(root.isExpanded)
            size: 10
            weight: Font.DemiBold
            color: Theme.textTertiary
        }

        Text {
            objectName: "title"
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font: Theme.rowTitleFont
            color: Theme.textPrimary
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }

        RowLayout {
            id: trailingItems
            spacing: 12
            visible: children.length > 0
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
