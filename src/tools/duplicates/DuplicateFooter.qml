import Morvane
import QtQuick

// DuplicateFooter: the duplicate finder's bottom bar: what is selected and
// Delete, or the removal's progress with Stop while it runs.
//
//   finder  the DuplicateFinderModel (null: an empty bar)
ToolFooter {
    id: bar

    property DuplicateFinderModel finder: null

    objectName: "duplicatesFooter"
    selectionSummary: bar.finder?.selectionSummary ?? ""
    explanation: bar.finder?.footerExplanation ?? ""
    buttonTitle: bar.finder?.deleteButtonTitle ?? ""
    isEnabled: bar.finder?.canDelete ?? false
    isBusy: bar.finder?.isDeleting ?? false
    progress: bar.finder?.deleteProgress ?? null
    stopAction: () => bar.finder.stopDeletion()
    action: () => bar.finder.deleteSelected()
}
