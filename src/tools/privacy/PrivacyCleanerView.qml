import Morvane
import QtQuick
import Qt.labs.qmlmodels

// PrivacyCleanerView: the Privacy pane. Measures the trails browsers and the
// desktop keep, lists them in sections with what clearing each costs, and
// clears the ticked ones for good, after ForGoodGate's question (shown over
// the pane). Everything shown and done comes from PrivacyPaneModel; it
// starts its automatic scan when the pane is made.
//
//   model  the pane's state (its own by default)
//
//   PrivacyCleanerView { anchors.fill: parent }
Item {
    id: view

    property PrivacyPaneModel model: ownModel

    Component.onCompleted: view.model.startAutoScan()

    PrivacyPaneModel {
        id: ownModel
    }

    ToolPane {
        id: pane

        anchors.fill: parent
        title: view.model.title
        subtitle: view.model.subtitle
        actionTitle: view.model.actionTitle
        action: () => view.model.toggleScan()
        isBusy: view.model.isScanning
        rowsShowLoader: view.model.isScanning
        columns: view.model.columns
        placeholder: view.model.content === PrivacyPaneModel.Loading ? loading
                   : view.model.content === PrivacyPaneModel.NoScanYet ? noScan
                   : view.model.content === PrivacyPaneModel.NothingToClear ? nothing
                   : null
        model: view.model.rows
        // The rows, placeholders and footer are made by ToolPane's views and
        // loaders, so they cannot be bound components in Qt 6.4; they read
        // the pane's ids from this file's context.
        // qmllint disable unqualified
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: PrivacyRows.Section
                PrivacySectionRow {}
            }
            DelegateChoice {
                roleValue: PrivacyRows.Trail
                PrivacyTrailRow {
                    privacy: view.model
                    columns: pane.columns
                }
            }
        }
        // qmllint enable unqualified
        footer: view.model.showsFooter ? footer : null
    }

    // qmllint disable unqualified
    Component {
        id: loading
        LoadingPane {
            objectName: "readingTrails"
            title: view.model.loadingTitle
            detail: view.model.loadingDetail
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
        }
    }

    Component {
        id: nothing
        ToolPlaceholder {
            objectName: "nothingToClear"
            icon: view.model.nothingIcon
            title: view.model.nothingTitle
            detail: view.model.nothingDetail
        }
    }

    Component {
        id: footer
        ToolFooter {
            objectName: "privacyFooter"
            selectionSummary: view.model.selectionSummary
            explanation: view.model.explanation
            buttonTitle: view.model.buttonTitle
            isEnabled: view.model.canClear
            isBusy: view.model.isCleaning
            action: () => view.model.clearSelected()
        }
    }
    // qmllint enable unqualified

    // The question before the ticked trails are cleared for good.
    ForGoodDialog {
        objectName: "privacyClearDialog"
        from: ForGoodGate.PrivacyClear
    }
}
