import Morvane
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// StoragePane: what fills the disk. A header (title, the disk's free space
// or the step being measured, and Measure / Re-measure / Stop), then a
// scrolling column: the ring of the measured folders with its legend and the
// usage strip (or the measuring row, or a message), the space each recorded
// clean reclaimed, and the smart-scan categories that grew fastest. Measures
// once by itself after launch when it gets its turn. Everything shown comes
// from StoragePaneModel and StorageHistoryModel.
//
//   shown  the pane is the one on screen (each time it turns true the disk
//          figures are read again and the bars grow in)
//
//   StoragePane { anchors.fill: parent; shown: parent.shown }
Rectangle {
    id: pane

    property bool shown: true
    readonly property StoragePaneModel model: paneModel
    readonly property StorageHistoryModel history: historyModel

    function appear() {
        paneModel.appear()
        historyModel.animateCharts = true
    }

    color: Theme.background
    Component.onCompleted: {
        if (shown)
            appear()
        paneModel.launch()
    }
    onShownChanged: if (shown) appear()

    Keys.onUpPressed: scrollBar.decrease()
    Keys.onDownPressed: scrollBar.increase()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageDown) { scrollBar.increase(); scrollBar.increase(); scrollBar.increase() }
        else if (event.key === Qt.Key_PageUp) { scrollBar.decrease(); scrollBar.decrease(); scrollBar.decrease() }
    }

    StoragePaneModel { id: paneModel }
    StorageHistoryModel { id: historyModel }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    text: paneModel.title
                    textFormat: Text.PlainText
                    font: Theme.paneTitleFont
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "headerLine"
                    Layout.fillWidth: true
                    text: paneModel.headerLine
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Fonts.text(12, Font.Normal)
                    color: Theme.textSubtitle
                }
            }

            SecondaryButton {
                objectName: "measureButton"
                title: paneModel.buttonTitle
                onClicked: paneModel.mainAction()
                Keys.onReturnPressed: paneModel.mainAction()
                Keys.onEnterPressed: paneModel.mainAction()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        Flickable {
            id: scroller
            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                policy: ScrollBar.AsNeeded
                stepSize: 0.05
            }

            Column {
                id: content
                x: 24
                y: 24
                width: scroller.width - 48
                spacing: 28

                // What fills the disk
                Column {
                    width: parent.width
                    spacing: 14

                    Text {
                        text: paneModel.sectionTitle
                        textFormat: Text.PlainText
                        font: paneModel.sectionFont
                        color: Theme.textTertiary
                    }

                    RowLayout {
                        objectName: "compositionRow"
                        visible: paneModel.hasComposition
                        width: parent.width
                        spacing: 28

                        DonutChart {
                            id: chart
                            objectName: "chart"
                            Layout.alignment: Qt.AlignTop
                            chartSize: paneModel.ringSize
                            thickness: paneModel.ringThickness
                            sweep: 1
                            slices: paneModel.slices
                            centerTitle: paneModel.centerTitle
                            centerSubtitle: paneModel.centerSubtitle
                            highlighted: paneModel.highlighted
                            onSelect: id => paneModel.reveal(id)
                        }

                        ColumnLayout {
                            objectName: "legend"
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true
                            spacing: 0

                            Repeater {
                                model: paneModel.legendRows

                                DonutLegendRow {
                                    required property var modelData
                                    objectName: "legend." + modelData.id
                                    Layout.fillWidth: true
                                    slice: modelData.slice
                                    share: modelData.share
                                    isHighlighted: modelData.id === paneModel.highlighted
                                    subtitle: modelData.subtitle
                                    onHover: inside => paneModel.hover(modelData.id, inside)
                                    tapAction: modelData.canReveal ? () => paneModel.reveal(modelData.id) : null
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        visible: paneModel.hasComposition
                        width: parent.width
                        spacing: 7

                        Item {
                            Layout.fillWidth: true
                            implicitHeight: 8

                            Rectangle {
                                anchors.fill: parent
                                radius: 3
                                color: PaneKit.barTrack
                            }
                            Rectangle {
                                objectName: "usedBar"
                                width: parent.width * paneModel.usedFraction
                                height: parent.height
                                radius: 3
                                color: Qt.rgba(0.5, 0.5, 0.5, 1)
                            }
                        }
                        Text {
                            objectName: "usageText"
                            text: paneModel.usageText
                            textFormat: Text.PlainText
                            font: Fonts.text(11, Font.Normal)
                            color: Theme.textTertiary
                        }
                        Text {
                            objectName: "leftOutNote"
                            visible: text !== ""
                            Layout.fillWidth: true
                            text: paneModel.leftOutNote
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Fonts.text(11, Font.Normal)
                            color: Theme.warning
                        }
                    }

                    Item {
                        objectName: "measuringRow"
                        visible: paneModel.state === StoragePaneModel.Measuring
                        width: parent.width
                        implicitHeight: measuringLine.implicitHeight + 36

                        RowLayout {
                            id: measuringLine
                            y: 18
                            width: parent.width
                            spacing: 14

                            SweepLoader { size: 32 }

                            ColumnLayout {
                                spacing: 4

                                Text {
                                    objectName: "measuringText"
                                    text: paneModel.measuringText
                                    textFormat: Text.PlainText
                                    font: Fonts.text(13, Font.Medium)
                                    color: Theme.textPrimary
                                }
                                LinearProgressBar {
                                    objectName: "measureProgress"
                                    implicitWidth: 240
                                    value: paneModel.measureProgress
                                }
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }

                    MessageCard {
                        objectName: "emptyCard"
                        visible: paneModel.state === StoragePaneModel.Empty
                        width: parent.width
                        text: paneModel.emptyMessage
                    }
                }

                // Reclaimed per clean
                Column {
                    width: parent.width
                    spacing: 12

                    Text {
                        text: historyModel.reclaimedTitle
                        textFormat: Text.PlainText
                        font: paneModel.sectionFont
                        color: Theme.textTertiary
                    }
                    MessageCard {
                        objectName: "reclaimedCard"
                        visible: !historyModel.showsBars
                        width: parent.width
                        text: historyModel.reclaimedMessage
                    }
                    RowLayout {
                        objectName: "bars"
                        visible: historyModel.showsBars
                        width: parent.width
                        height: 96
                        spacing: 4

                        Repeater {
                            model: historyModel.bars

                            Rectangle {
                                required property var modelData
                                objectName: "bar"
                                Layout.alignment: Qt.AlignBottom
                                Layout.fillWidth: true
                                Layout.maximumWidth: 28
                                Layout.preferredHeight: modelData.height
                                radius: 2
                                color: Theme.accent
                                opacity: 0.85
                                ToolTip.text: modelData.tooltip
                                ToolTip.visible: barHover.hovered
                                ToolTip.delay: 600

                                HoverHandler { id: barHover }
                                Behavior on Layout.preferredHeight {
                                    NumberAnimation {
                                        duration: Theme.chartAnimationDuration
                                        easing: Theme.chartAnimationEasing
                                    }
                                }
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }
                    RowLayout {
                        visible: historyModel.showsBars
                        width: parent.width

                        Text {
                            objectName: "captionDate"
                            text: historyModel.captionDate
                            textFormat: Text.PlainText
                            font: Fonts.text(11, Font.Normal)
                            color: Theme.textTertiary
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "captionLatest"
                            text: historyModel.captionLatest
                            textFormat: Text.PlainText
                            font: Fonts.text(11, Font.Normal)
                            color: Theme.textTertiary
                        }
                    }
                }

                // Growing fastest
                Column {
                    width: parent.width
                    spacing: 12

                    Text {
                        text: historyModel.growthTitle
                        textFormat: Text.PlainText
                        font: paneModel.sectionFont
                        color: Theme.textTertiary
                    }
                    MessageCard {
                        objectName: "growthCard"
                        visible: historyModel.growthMessage.length > 0
                        width: parent.width
                        text: historyModel.growthMessage
                    }
                    ColumnLayout {
                        objectName: "growthRows"
                        width: parent.width
                        spacing: 0

                        Repeater {
                            model: historyModel.growthRows

                            Item {
                                id: growthRow
                                required property var modelData
                                objectName: "growthRow"
                                Layout.fillWidth: true
                                implicitHeight: growthLine.implicitHeight + 18

                                RowLayout {
                                    id: growthLine
                                    anchors.fill: parent
                                    anchors.topMargin: 9
                                    anchors.bottomMargin: 9
                                    spacing: 12

                                    Text {
                                        Layout.fillWidth: true
                                        text: growthRow.modelData.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Fonts.text(13, Font.Normal)
                                        color: Theme.textPrimary
                                    }
                                    Text {
                                        Layout.preferredWidth: 90
                                        horizontalAlignment: Text.AlignRight
                                        text: growthRow.modelData.delta
                                        textFormat: Text.PlainText
                                        font: Fonts.text(12, Font.Medium)
                                        color: Theme.warning
                                    }
                                    ByteText {
                                        Layout.preferredWidth: 80
                                        horizontalAlignment: Text.AlignRight
                                        bytes: growthRow.modelData.current
                                        size: 12
                                        color: Theme.textSubtitle
                                    }
                                }
                                Rectangle {
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    height: 1
                                    color: Theme.rowSeparator
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
