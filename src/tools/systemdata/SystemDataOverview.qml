import Morvane
import QtQuick
import QtQuick.Layouts

// SystemDataOverview: the ring of the System Data groups beside its legend,
// at the top of the result list (it scrolls with the rows). Hovering a legend
// row highlights its slice and its group; a click on a slice or a legend row
// opens that group and scrolls the list to it.
//
//   pane  the SystemDataPaneModel
Item {
    id: overview

    required property SystemDataPaneModel pane

    implicitHeight: Math.max(chart.implicitHeight, legend.implicitHeight) + 22

    RowLayout {
        x: PaneKit.sidePadding
        y: 4
        width: overview.width - 2 * PaneKit.sidePadding
        spacing: 26

        DonutChart {
            id: chart
            objectName: "chart"
            Layout.alignment: Qt.AlignTop
            slices: overview.pane.slices
            chartSize: 176
            thickness: 26
            centerTitle: overview.pane.chartTitle
            centerSubtitle: overview.pane.chartSubtitle
            highlighted: overview.pane.highlighted
            sweep: 1
            onSelect: id => overview.pane.focusCategory(id)
        }

        ColumnLayout {
            id: legend
            objectName: "legend"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 0

            Repeater {
                model: overview.pane.slices
                DonutLegendRow {
                    id: legendRow
                    required property var modelData
                    Layout.fillWidth: true
                    slice: legendRow.modelData
                    share: legendRow.modelData.share
                    subtitle: legendRow.modelData.subtitle
                    // qmllint disable unqualified
                    isHighlighted: overview.pane.highlighted === legendRow.modelData.id
                    // qmllint enable unqualified
                    onHover: inside => overview.pane.hoverCategory(legendRow.modelData.id, inside)
                    tapAction: () => overview.pane.focusCategory(legendRow.modelData.id)
                }
            }
        }
    }
}
