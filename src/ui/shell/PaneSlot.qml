import Morvane
import QtQuick

// PaneSlot: holds one tool's pane in the detail area. The pane is made once
// and kept for the window's lifetime: while its section is not the shown one
// it stays laid out and running, fully transparent and taking no input.
//
//   section  the tool (a Sections value)
//   shown    read-only: the section is the one Navigator shows
//
//   PaneSlot { section: Sections.Storage; StorageAnalyticsView { anchors.fill: parent } }
Item {
    id: slot

    required property int section
    readonly property bool shown: Navigator.section === section

    objectName: "pane." + Sections.keyOf(section)
    opacity: shown ? 1 : 0
    enabled: shown
}
