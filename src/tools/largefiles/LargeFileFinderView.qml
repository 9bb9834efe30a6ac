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

    // Page keys, Home and End scroll the list once it has focus (Tab reaches
    // it); Up and Down move its current row, Space ticks that row's file.
    Keys.onPressed: (event) => {
        const list = pane.listView;
        const target = view.model.scrollTarget(event.key, list.contentY, list.originY, list.height,
                                               list.contentHeight, 44);
        if (!isNaN(target)) {
            list.contentY = target;
            pane.currentIntoView();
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
        keyboardRows: true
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
