import Morvane
import QtQuick

// LargeFileFinderView: the Large Files pane. Lists the biggest files of the
// home folder, narrows them to a kind, orders them, and moves the ticked ones
// to the Trash. Everything shown and done comes from LargeFileFinderModel; it
// starts its automatic scan when the pane is made.
//
//   model  the pane's state (its own by default)
//
//   LargeFileFinderView { anchors.fill: parent }
Item {
    id: view

    property LargeFileFinderModel model: ownModel

    // Once the list has the focus (Tab reaches it), Up and Down move its
    // current row (the one with the ring), Space ticks that file, Return does
    // nothing; Page keys, Home and End scroll.
    Keys.onPressed: (event) => {
        const list = pane.listView;
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            if (list.count > 0) {
                const step = event.key === Qt.Key_Up ? -1 : 1;
                list.currentIndex = Math.max(0, Math.min(list.count - 1, list.currentIndex + step));
                list.positionViewAtIndex(list.currentIndex, ListView.Contain);
            }
            event.accepted = true;
            return;
        }
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            const current = list.currentItem as LargeFileRow;
            if (event.key === Qt.Key_Space && current)
                view.model.toggleSelection(current.fileId);
            event.accepted = true;
            return;
        }
        const target = view.model.scrollTarget(event.key, list.contentY, list.originY, list.height,
                                               list.contentHeight, 44);
        if (!isNaN(target)) {
            list.contentY = target;
            event.accepted = true;
        }
    }

    Component.onCompleted: view.model.startAutoScan()

    LargeFileFinderModel {
        id: ownModel
    }

    ToolPane {
        id: pane

        anchors.fill: parent
        title: view.model.title
        subtitle: view.model.subtitle
        actionTitle: view.model.actionTitle
        action: () => view.model.requestScan()
        isBusy: view.model.isScanning
        rowsShowLoader: view.model.rowsShowLoader
        columns: view.model.columns
        filters: toolbar
        placeholder: view.model.content === LargeFileFinderModel.Measuring ? measuring
                   : view.model.content === LargeFileFinderModel.NoScanYet ? noScan
                   : view.model.content === LargeFileFinderModel.NothingThatBig ? nothing
                   : null
        model: view.model.rows
        // The rows, the filters, the placeholders and the footer are made by
        // ToolPane's views and loaders, so they cannot be bound components in
        // Qt 6.4; they read the pane's ids from this file's context.
        // qmllint disable unqualified
        delegate: LargeFileRow {
            finder: view.model
            columns: pane.columns
        }
        // qmllint enable unqualified
        footer: view.model.showsFooter ? footer : null
    }

    // The list takes focus from the keyboard and keeps it: the keys come up
    // to the pane, which moves the list's current row (the row draws the
    // ring). A row never holds the focus itself, as a recycled row would
    // take the keys with it once scrolled away.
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
    Binding {
        target: pane.listView
        property: "remove"
        value: leaving
    }
    Binding {
        target: pane.listView
        property: "removeDisplaced"
        value: closing
    }

    // Files that went to the Trash fade out and the rows below close up.
    Transition {
        id: leaving
        enabled: view.model.animatesRemoval
        NumberAnimation {
            property: "opacity"
            to: 0
            duration: view.model.removalAnimationDuration
            easing.type: Easing.OutQuad
        }
    }
    Transition {
        id: closing
        enabled: view.model.animatesRemoval
        NumberAnimation {
            property: "y"
            duration: view.model.removalAnimationDuration
            easing.type: Easing.OutQuad
        }
    }

    // qmllint disable unqualified
    Component {
        id: toolbar
        LargeFileToolbar {
            finder: view.model
        }
    }

    Component {
        id: measuring
        LoadingPane {
            objectName: "measuring"
            title: view.model.measuringTitle
            detail: view.model.measuringDetail
            style: LoadingPane.Reading
        }
    }

    Component {
        id: noScan
        ToolPlaceholder {
            objectName: "noScanYet"
            icon: view.model.noScanIcon
            title: view.model.noScanTitle
            detail: view.model.noScanDetail
            actionTitle: view.model.actionTitle
            action: () => view.model.requestAccessAndScan()
        }
    }

    Component {
        id: nothing
        ToolPlaceholder {
            objectName: "nothingThatBig"
            icon: view.model.nothingIcon
            title: view.model.nothingTitle
            detail: view.model.nothingDetail
        }
    }

    Component {
        id: footer
        ToolFooter {
            objectName: "largeFilesFooter"
            selectionSummary: view.model.selectionSummary
            explanation: view.model.explanation
            buttonTitle: view.model.buttonTitle
            isEnabled: view.model.canRemove
            isBusy: view.model.isDeleting
            progress: view.model.deleteProgress
            stopAction: () => view.model.stopDeletion()
            action: () => view.model.deleteSelected()
        }
    }
    // qmllint enable unqualified
}
