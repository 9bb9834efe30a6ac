import QtQuick
import Morvane

// FilterDivider: a thin vertical line between groups of a FilterBar, 1 × 18
// points, white at 0.12.
//
//   FilterDivider {}
Rectangle {
    implicitWidth: 1
    implicitHeight: 18
    color: PaneKit.dividerColor
}
