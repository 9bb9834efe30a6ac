import Morvane
import QtQuick

// LargeFileThresholdMenu: the filter bar's menu of size thresholds: its title
// is the threshold ("100 MB"), its menu the offered thresholds, opening on
// the current one; choosing one only sets the threshold (the next walk uses
// it). Keys and focus are MenuButton's.
//
//   finder  the pane's LargeFileFinderModel
MenuButton {
    id: control

    required property LargeFileFinderModel finder

    objectName: "thresholdMenu"
    title: control.finder.thresholdTitle
    entries: control.finder.thresholdOptions
    current: control.finder.thresholdIndex
    entryPrefix: "threshold "
    menuName: "thresholdMenuPopup"
    menuWidth: 120
    onPicked: index => control.finder.chooseThresholdAt(index)
}
