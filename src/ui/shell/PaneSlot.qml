import Morvane
import QtQuick

// PaneSlot: holds one tool's pane in the detail area. The pane is made the
// first time its section is shown, at once, so that it is in that frame; or,
// when `early` turns true before that, in the background, a part on each of
// the window's idle turns (showing it meanwhile finishes it at once). Once
// made it is kept for the window's lifetime: while its section is not the
// shown one it stays laid out and running, fully transparent and taking no
// input.
//
//   section          the tool (a Sections value)
//   shownSection     the tool the window shows
//   early            make the pane now, without waiting to be shown
//   sourceComponent  the pane
//   item             the pane once made, else null
//
//   PaneSlot { section: Sections.Storage; shownSection: shell.section
//              sourceComponent: StoragePane {} }
Loader {
    id: slot

    required property int section
    required property int shownSection
    property bool early: false
    readonly property bool shown: shownSection === section

    objectName: "pane." + Sections.keyOf(section)
    opacity: shown ? 1 : 0
    enabled: shown
    active: false
    asynchronous: !shown

    onShownChanged: if (shown) active = true
    onEarlyChanged: if (early) active = true
    Component.onCompleted: if (shown || early) active = true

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
