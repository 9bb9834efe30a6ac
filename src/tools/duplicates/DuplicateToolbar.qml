import Morvane
import QtQuick

// DuplicateToolbar: the duplicate finder's filter bar: "Folders", one chip
// per folder (a click or its remove button removes it, unless it is the
// last), "Add folder…", a divider, "Keep" with the Keep menu, and the
// minimum size. A folder removed by keys leaves the focus on the remove
// button now in its place, else on "Add folder…".
//
//   finder  the DuplicateFinderModel (null: an empty bar)
FilterBar {
    id: toolbar

    property DuplicateFinderModel finder: null

    objectName: "toolbar"

    // Removes the folder of chip `index`; a remove button that had the focus
    // hands it to the one now in its place.
    function removeFolder(index) {
        const hadFocus = (folders.itemAt(index) as FilterChip)?.removeButton.activeFocus ?? false;
        toolbar.finder.removeFolder(index);
        if (!hadFocus)
            return;
        const next = folders.itemAt(Math.min(index, folders.count - 1)) as FilterChip;
        const button = next?.removable ? next.removeButton : addFolder;
        button.forceActiveFocus(Qt.TabFocusReason);
    }

    FilterLabel {
        text: toolbar.finder?.foldersLabel ?? ""
    }
    Repeater {
        id: folders

        model: toolbar.finder?.folderChips ?? []

        DuplicateChip {
            required property var modelData
            required property int index

            objectName: "folderChip" + index
            title: modelData.title
            help: modelData.help
            isSelected: true
            action: () => toolbar.removeFolder(index)
            removeAction: modelData.removable ? () => toolbar.removeFolder(index) : null
            removeName: modelData.removeTitle
        }
    }
    DuplicateChip {
        id: addFolder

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
