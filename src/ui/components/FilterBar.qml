import QtQuick
import QtQuick.Layouts
import Morvane

// FilterBar: the strip of filter controls under a tool pane's header. Its
// children (FilterLabel, FilterChip, FilterDivider or any item) sit side by
// side from the left, 10 points apart, centred vertically; the strip spans
// the pane's width and keeps 24 points at both sides and 14 points below.
// Empty, it is a 14-point strip.
//
//   filters: FilterBar {
//       FilterLabel { text: "Minimum size" }
//       FilterChip { title: "100 MB"; isSelected: vm.threshold === 0; action: () => vm.setThreshold(0) }
//       FilterDivider {}
//       FilterChip { title: "Add Folder…"; isDashed: true; action: () => vm.addFolder() }
//   }
Item {
    id: root

    default property alias content: strip.data

    implicitHeight: strip.implicitHeight + 14

    RowLayout {
        id: strip
        // As wide as its controls (no stretching between them), at most the
        // strip's width inside its sides.
        x: PaneKit.sidePadding
        width: Math.min(implicitWidth, root.width - 2 * PaneKit.sidePadding)
        spacing: 10
    }
}
