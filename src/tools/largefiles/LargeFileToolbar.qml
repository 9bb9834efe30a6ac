pragma ComponentBehavior: Bound
import Morvane
import QtQuick

// LargeFileToolbar: the filter bar of the Large Files pane: "Over" and the
// threshold menu, the three sort chips, "All kinds" and up to four kind chips.
// No control is ever disabled.
//
//   finder  the pane's LargeFileFinderModel
FilterBar {
    id: bar

    required property LargeFileFinderModel finder

    FilterLabel {
        text: bar.finder.overLabel
    }

    LargeFileThresholdMenu {
        finder: bar.finder
    }

    FilterDivider {}

    Repeater {
        model: bar.finder.sortOptions

        FilterChip {
            required property var modelData

            objectName: "sortChip " + modelData.title
            title: modelData.title
            isSelected: bar.finder.sort === modelData.value
            action: () => bar.finder.chooseSort(modelData.value)
        }
    }

    FilterDivider {}

    FilterChip {
        objectName: "allKindsChip"
        title: bar.finder.allKindsTitle
        isSelected: bar.finder.kindFilter === ""
        action: () => bar.finder.showAllKinds()
    }

    Repeater {
        model: bar.finder.kindOptions

        FilterChip {
            required property string modelData

            objectName: "kindChip " + modelData
            title: modelData
            isSelected: bar.finder.kindFilter === modelData
            action: () => bar.finder.toggleKind(modelData)
        }
    }
}
