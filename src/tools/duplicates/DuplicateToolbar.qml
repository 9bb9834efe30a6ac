import Morvane
import QtQuick

// DuplicateToolbar: the duplicate finder's filter bar: "Folders", one chip
// per folder (a click removes it, unless it is the last), "Add folder…", a
// divider, "Keep" with the Keep menu, and the minimum size.
//
//   finder  the DuplicateFinderModel (null: an empty bar)
FilterBar {
    id: toolbar

    property DuplicateFinderModel finder: null

    objectName: "toolbar"

    FilterLabel {
        text: toolbar.finder?.foldersLabel ?? ""
    }
    Repeater {
        model: toolbar.finder?.folderChips ?? []

        DuplicateChip {
            required property var modelData
            required property int index

            objectName: "folderChip" + index
            title: modelData.title
            help: modelData.help
            isSelected: true
            action: () => toolbar.finder.removeFolder(index)
        }
    }
    DuplicateChip {
        objectName: "addFolderChip"
        title: toolbar.finder?.addFolderTitle ?? ""
        isSelected: true
        isDashed: true
        action: () => toolbar.finder.addFolder()
    }
    FilterDivider {}
    FilterLabel {
        text: toolbar.finder?.keepLabel ?? ""
    }
    KeepMenu {
        finder: toolbar.finder
    }
    FilterLabel {
        objectName: "minSize"
        text: toolbar.finder?.minSizeText ?? ""
    }
}
