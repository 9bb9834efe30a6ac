import Morvane
import QtQuick

// DuplicateEmptyState: the duplicate finder's rows region before the first
// scan ("Choose where to look", with "Add a folder…") or when a scan listed
// nothing ("No duplicates", or that it was stopped or left folders out),
// centred in a band of 320 points.
//
//   finder  the DuplicateFinderModel (null: no texts)
Item {
    id: state

    property DuplicateFinderModel finder: null

    ToolPlaceholder {
        objectName: "placeholderView"
        anchors.centerIn: parent
        height: 320
        icon: state.finder?.placeholderIcon ?? ""
        title: state.finder?.placeholderTitle ?? ""
        detail: state.finder?.placeholderDetail ?? ""
        actionTitle: state.finder?.placeholderAction ?? ""
        action: () => state.finder.runPlaceholderAction()
    }
}
