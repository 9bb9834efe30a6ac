import Morvane
import QtQuick

// DetailArea: the seven tool panes, layered in section order (Privacy on
// top). The first frame holds only the shown pane; once that frame is on
// screen every other pane is made in the background, a part on each of the
// window's idle turns, whether the tools' automatic scans of the launch are
// on or off, so each pane's start-up work (its launch turn, the
// Uninstaller's list of apps) runs when the window opens. A tool shown
// before its pane is done finishes it at once. Panes are kept alive from
// then on; only the shown one is opaque and takes input, so switching tools
// rebuilds nothing. A pane that asks for another tool passes the request on;
// it never navigates itself.
//
//   shownSection    the tool the window shows (a Sections value)
//   openTool(toolKey)  a pane asked for the tool of `toolKey`
Rectangle {
    id: area

    required property int shownSection
    readonly property bool early: firstFrame.drawn

    signal openTool(string toolKey)

    color: Theme.background

    FirstFrame {
        id: firstFrame
        window: area.Window.window
    }

    // The panes are made by their slots' loaders, so they cannot be bound
    // components in Qt 6.4; they read this file's ids from its context.
    // qmllint disable unqualified
    PaneSlot {
        section: Sections.SmartScan
        shownSection: area.shownSection
        early: area.early
        anchors.fill: parent
        sourceComponent: SmartScanPane {
            onOpenTool: toolKey => area.openTool(toolKey)
        }
    }
    PaneSlot {
        id: storage
        section: Sections.Storage
        shownSection: area.shownSection
        early: area.early
        anchors.fill: parent
        sourceComponent: StoragePane { shown: storage.shown }
    }
    PaneSlot {
        section: Sections.Duplicates
        shownSection: area.shownSection
        early: area.early
        anchors.fill: parent
        sourceComponent: DuplicateFinderView {}
    }
    PaneSlot {
        section: Sections.LargeFiles
        shownSection: area.shownSection
        early: area.early
        anchors.fill: parent
        sourceComponent: LargeFileFinderView {}
    }
    PaneSlot {
        section: Sections.SystemData
        shownSection: area.shownSection
        early: area.early
        anchors.fill: parent
        sourceComponent: SystemDataPane {}
    }
    PaneSlot {
        id: uninstaller
        section: Sections.Uninstaller
        shownSection: area.shownSection
        early: area.early
        anchors.fill: parent
        sourceComponent: AppUninstallerView { shown: uninstaller.shown }
    }
    PaneSlot {
        section: Sections.Privacy
        shownSection: area.shownSection
        early: area.early
        anchors.fill: parent
        sourceComponent: PrivacyCleanerView {}
    }
    // qmllint enable unqualified
}
