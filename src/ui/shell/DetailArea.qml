import Morvane
import QtQuick

// DetailArea: the seven tool panes, layered in section order (Privacy on
// top), all made when the window opens and kept alive; only the shown one is
// opaque and takes input, so switching tools rebuilds nothing. A pane that
// asks for another tool passes the request on; it never navigates itself.
//
//   shownSection       the tool the window shows (a Sections value)
//   openTool(toolKey)  a pane asked for the tool of `toolKey`
Rectangle {
    id: area

    required property int shownSection

    signal openTool(string toolKey)

    color: Theme.background

    PaneSlot {
        section: Sections.SmartScan
        shownSection: area.shownSection
        anchors.fill: parent
        SmartScanPane {
            anchors.fill: parent
            onOpenTool: toolKey => area.openTool(toolKey)
        }
    }
    PaneSlot {
        section: Sections.Storage
        shownSection: area.shownSection
        anchors.fill: parent
        StoragePane { anchors.fill: parent; shown: parent.shown }
    }
    PaneSlot {
        section: Sections.Duplicates
        shownSection: area.shownSection
        anchors.fill: parent
        DuplicateFinderView { anchors.fill: parent }
    }
    PaneSlot {
        section: Sections.LargeFiles
        shownSection: area.shownSection
        anchors.fill: parent
        LargeFileFinderView { anchors.fill: parent }
    }
    PaneSlot {
        section: Sections.SystemData
        shownSection: area.shownSection
        anchors.fill: parent
        SystemDataPane { anchors.fill: parent }
    }
    PaneSlot {
        section: Sections.Uninstaller
        shownSection: area.shownSection
        anchors.fill: parent
        AppUninstallerView { anchors.fill: parent; shown: area.shownSection === Sections.Uninstaller }
    }
    PaneSlot {
        section: Sections.Privacy
        shownSection: area.shownSection
        anchors.fill: parent
        PrivacyCleanerView { anchors.fill: parent }
    }
}
