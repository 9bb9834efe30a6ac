import Morvane
import QtQuick

// PaneSlot: holds one tool's pane in the detail area. The pane is made once
// and kept for the window's lifetime: while its section is not the shown one
// it stays laid out and running, fully transparent and taking no input.
//
//   section       the tool (a Sections value)
//   shownSection  the tool the window shows
//
//   PaneSlot { section: Sections.Storage; shownSection: shell.section
//              StorageAnalyticsView { anchors.fill: parent } }
Item {
    id: slot

    required property int section
    required property int shownSection
    readonly property bool shown: shownSection === section

    objectName: "pane." + Sections.keyOf(section)
    opacity: shown ? 1 : 0
    enabled: shown

    // Hover reaches items whatever their opacity or enabled state: the shown
    // pane takes it here, beneath its own items, so the panes under it show
    // no hover state and no tooltip.
    MouseArea {
        z: -1
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: slot.shown
    }
}
