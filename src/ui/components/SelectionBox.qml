import QtQuick
import Morvane

// SelectionBox: the three-state selection box of a row or a group.
//
//   selection  SelectionState.None (an outline only), SelectionState.Partial
//              (filled, "minus") or SelectionState.All (filled, "checkmark");
//              the caller derives it (PaneKit.selectionState(selected, total))
//   size       edge of the square box in points (default 16)
//   clicked()  emitted when the box is pressed, or Space pressed while it
//              has focus; the box never changes its own state
//   tabStop    Tab reaches the box (default); false where its row takes the
//              focus and the Space key for it
//
// Occupies size × size in a layout but takes presses over a square 6 points
// larger on every side. A press on the box is the box's alone: it never
// reaches the row below, also when nothing handles clicked().
//
//   SelectionBox { size: 16; selection: model.selection; onClicked: pane.toggle(model.groupIndex) }
Item {
    id: root

    property int selection: SelectionState.None
    property real size: 16
    property bool tabStop: true

    signal clicked()

    implicitWidth: size
    implicitHeight: size
    activeFocusOnTab: tabStop
    Keys.onSpacePressed: root.clicked()

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: selection === SelectionState.All

    // The outline of an empty box: 1.5 points wide, centred on the edge.
    Rectangle {
        objectName: "outline"
        visible: !PaneKit.selectionFilled(root.selection)
        anchors.fill: parent
        anchors.margins: -0.75
        radius: PaneKit.selectionCornerRadius(root.size) + 0.75
        color: "transparent"
        border.width: 1.5
        border.color: PaneKit.selectionOutline
    }

    Rectangle {
        objectName: "fill"
        visible: PaneKit.selectionFilled(root.selection)
        anchors.fill: parent
        radius: PaneKit.selectionCornerRadius(root.size)
        color: Theme.accent

        SymbolIcon {
            anchors.centerIn: parent
            name: PaneKit.selectionSymbol(root.selection)
            size: PaneKit.selectionGlyphSize(root.size)
            weight: Font.Bold
            color: "white"
        }
    }

    FocusRing {
        cornerRadius: PaneKit.selectionCornerRadius(root.size)
    }

    MouseArea {
        objectName: "hitArea"
        anchors.fill: parent
        anchors.margins: -6
        onClicked: root.clicked()
    }
}
