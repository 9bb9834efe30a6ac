import Morvane
import QtQuick

// DetailArea: the seven tool panes, layered in section order (Privacy on
// top), all made when the window opens and kept alive; only the one Navigator
// shows is opaque and takes input, so switching tools rebuilds nothing.
Rectangle {
    color: Theme.background

    PaneSlot {
        section: Sections.SmartScan
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.SmartScan }
    }
    PaneSlot {
        section: Sections.Storage
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.Storage }
    }
    PaneSlot {
        section: Sections.Duplicates
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.Duplicates }
    }
    PaneSlot {
        section: Sections.LargeFiles
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.LargeFiles }
    }
    PaneSlot {
        section: Sections.SystemData
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.SystemData }
    }
    PaneSlot {
        section: Sections.Uninstaller
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.Uninstaller }
    }
    PaneSlot {
        section: Sections.Privacy
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.Privacy }
    }
}
