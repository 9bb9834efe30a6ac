import Morvane
import QtQuick

// DetailArea: the seven tool panes, layered in section order (Privacy on
// top), all made when the window opens and kept alive; only the shown one is
// opaque and takes input, so switching tools rebuilds nothing.
//
//   shownSection  the tool the window shows (a Sections value)
Rectangle {
    id: area

    required property int shownSection

    color: Theme.background

    PaneSlot {
        section: Sections.SmartScan
        shownSection: area.shownSection
        anchors.fill: parent
        SmartScanPane { anchors.fill: parent }
    }
    PaneSlot {
        section: Sections.Storage
        shownSection: area.shownSection
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.Storage }
    }
    PaneSlot {
        section: Sections.Duplicates
        shownSection: area.shownSection
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.Duplicates }
    }
    PaneSlot {
        section: Sections.LargeFiles
        shownSection: area.shownSection
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.LargeFiles }
    }
    PaneSlot {
        section: Sections.SystemData
        shownSection: area.shownSection
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.SystemData }
    }
    PaneSlot {
        section: Sections.Uninstaller
        shownSection: area.shownSection
        anchors.fill: parent
        UnavailablePane { anchors.fill: parent; section: Sections.Uninstaller }
    }
    PaneSlot {
        section: Sections.Privacy
        shownSection: area.shownSection
        anchors.fill: parent
        PrivacyCleanerView { anchors.fill: parent }
    }
}
