pragma ComponentBehavior: Bound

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
// list and the footer's buttons; Space or Return runs them; with the list
// focused, the arrows, Page Up/Down, Home and End scroll it.
//
// The pane's automatic scan starts when the pane is made (the main window
// makes every pane when it opens).
Item {
    id: view

    property DuplicateFinderModel finder: DuplicateFinderModel {}
    readonly property alias listView: pane.listView

    ToolPane {
        id: pane

        objectName: "duplicatesPane"
        anchors.fill: parent
        title: view.finder.headerTitle
        subtitle: view.finder.headerSubtitle
        actionTitle: view.finder.actionTitle
        action: () => view.finder.requestScan()
        isBusy: view.finder.isScanning
        rowsShowLoader: view.finder.isScanning
        columns: view.finder.columns
        filters: toolbar
        placeholder: view.finder.content === DuplicateFinderModel.Scanning ? loading
                   : view.finder.content === DuplicateFinderModel.Groups ? null : empty
        model: view.finder.rows
        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: TwoLevelModel.Group
                DuplicateGroupRow {
                    finder: view.finder
                }
            }
            DelegateChoice {
                roleValue: TwoLevelModel.Detail
                DuplicateCopyRow {
                    finder: view.finder
                }
            }
        }
        footer: view.finder.showsFooter ? footer : null
    }

    // The list takes focus from the keyboard and scrolls by its keys.
    Binding {
        target: pane.listView
        property: "activeFocusOnTab"
        value: true
    }
    Binding {
        target: pane.listView
        property: "keyNavigationEnabled"
        value: false
    }
    Keys.onPressed: event => {
        if (!view.finder.isScrollKey(event.key))
            return;
        pane.listView.contentY = view.finder.scrollTarget(pane.listView.contentY, pane.listView.originY,
                                                          pane.listView.contentHeight, pane.listView.height,
                                                          event.key);
        event.accepted = true;
    }

    Component {
        id: toolbar

        FilterBar {
            objectName: "toolbar"

            FilterLabel {
                text: view.finder.foldersLabel
            }
            Repeater {
                model: view.finder.folderChips

                DuplicateChip {
                    required property var modelData
                    required property int index

                    objectName: "folderChip" + index
                    title: modelData.title
                    help: modelData.help
                    isSelected: true
                    action: () => view.finder.removeFolder(index)
                }
            }
            DuplicateChip {
                objectName: "addFolderChip"
                title: view.finder.addFolderTitle
                isSelected: true
                isDashed: true
                action: () => view.finder.addFolder()
            }
            FilterDivider {}
            FilterLabel {
                text: view.finder.keepLabel
            }
            KeepMenu {
                finder: view.finder
            }
            FilterLabel {
                objectName: "minSize"
                text: view.finder.minSizeText
            }
        }
    }

    Component {
        id: loading

        Item {
            LoadingPane {
                objectName: "loadingPane"
                anchors.centerIn: parent
                height: 320
                title: view.finder.loadingTitle
                detail: view.finder.loadingDetail
                style: LoadingPane.Reading
            }
        }
    }

    Component {
        id: empty

        Item {
            ToolPlaceholder {
                objectName: "placeholderView"
                anchors.centerIn: parent
                height: 320
                icon: view.finder.placeholderIcon
                title: view.finder.placeholderTitle
                detail: view.finder.placeholderDetail
                actionTitle: view.finder.placeholderAction
                action: () => view.finder.addFolder()
            }
        }
    }

    Component {
        id: footer

        ToolFooter {
            objectName: "duplicatesFooter"
            selectionSummary: view.finder.selectionSummary
            explanation: view.finder.footerExplanation
            buttonTitle: view.finder.deleteButtonTitle
            isEnabled: view.finder.canDelete
            isBusy: view.finder.isDeleting
            progress: view.finder.deleteProgress
            stopAction: () => view.finder.stopDeletion()
            action: () => view.finder.deleteSelected()
        }
    }

    Component.onCompleted: view.finder.startAutoScan()
}
