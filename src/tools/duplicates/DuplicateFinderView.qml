import Morvane
import QtQuick
import Qt.labs.qmlmodels

// DuplicateFinderView: the Duplicates tool. Its header rescans (Stop while
// scanning), its toolbar lists the folders to search, adds one, and picks the
// keep rule; the rows region shows the loader while scanning, a placeholder
// before the first scan or when nothing was found, and the groups otherwise;
// the footer removes the chosen copies. Every text and rule is the finder's
// (DuplicateFinderModel); this file lays them out.
//
//   finder  the model; a pane of its own over the application's services
//           unless one is given
//
// Keyboard: Tab reaches the header button, the chips, the Keep menu, the
// list and the footer's buttons; Space or Return runs them. The list is one
// stop: Up and Down move its current row, which draws the ring (Space ticks
// a group, or keeps a copy; Right and Left open and close a group); Page
// Up/Down, Home and End scroll it.
//
// The pane's automatic scan starts when the pane is made.
//
//   DuplicateFinderView { anchors.fill: parent }
Item {
    id: view

    property DuplicateFinderModel finder: ownFinder
    readonly property alias listView: pane.listView

    DuplicateFinderModel {
        id: ownFinder
    }

    ToolPane {
        id: pane

        objectName: "duplicatesPane"
        anchors.fill: parent
        title: view.finder.headerTitle
        subtitle: view.finder.headerSubtitle
        actionTitle: view.finder.actionTitle
        action: () => view.finder.requestScan()
        isBusy: view.finder.isScanning
        keyboardRows: true
        rowsShowLoader: view.finder.isScanning
        columns: view.finder.columns
        filters: toolbar
        placeholder: view.finder.content === DuplicateFinderModel.Scanning ? scanning
                   : view.finder.content === DuplicateFinderModel.Groups ? null : empty
        model: view.finder.rows
        // The rows reach the list's operations through ListView.view.model.
        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: TwoLevelModel.Group
                DuplicateGroupRow {}
            }
            DelegateChoice {
                roleValue: TwoLevelModel.Detail
                DuplicateCopyRow {}
            }
        }
        footer: view.finder.showsFooter ? footer : null
    }

    // The loaded parts get the finder from here.
    Binding {
        target: pane.filtersItem
        property: "finder"
        value: view.finder
        when: pane.filtersItem !== null
    }
    Binding {
        target: pane.placeholderItem
        property: "finder"
        value: view.finder
        when: pane.placeholderItem !== null
    }
    Binding {
        target: pane.footerItem
        property: "finder"
        value: view.finder
        when: pane.footerItem !== null
    }

    Keys.onPressed: event => {
        if (!view.finder.isScrollKey(event.key))
            return;
        pane.listView.contentY = view.finder.scrollTarget(pane.listView.contentY, pane.listView.originY,
                                                          pane.listView.contentHeight, pane.listView.height,
                                                          event.key);
        pane.currentIntoView();
        event.accepted = true;
    }

    Component {
        id: toolbar
        DuplicateToolbar {}
    }
    Component {
        id: scanning
        DuplicateScanningState {}
    }
    Component {
        id: empty
        DuplicateEmptyState {}
    }
    Component {
        id: footer
        DuplicateFooter {}
    }

    Component.onCompleted: view.finder.startAutoScan()
}
