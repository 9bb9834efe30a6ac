import Morvane
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.qmlmodels

// SystemDataPane: the System Data tool. A header (title, status line and one
// button: Analyse, Stop or Re-analyse), a rule, then the empty state before
// any result, the progress while analysing, or the result: the removal banner,
// the removable summary, the list (ring and legend, column titles, the groups
// with their findings) and the footer that moves the selection to the Trash;
// the banner's question before the Trash is emptied over it.
// Everything shown comes from SystemDataPaneModel; every control is one of
// its intents. The pane takes its launch turn when it is made.
//
//   launchTurn  take the launch-time analysis turn when made (default true)
//
//   SystemDataPane { anchors.fill: parent }
Rectangle {
    id: pane

    property bool launchTurn: true
    readonly property SystemDataPaneModel model: paneModel

    color: Theme.background

    SystemDataPaneModel {
        id: paneModel
    }

    Component.onCompleted: if (pane.launchTurn) paneModel.startLaunchTurn()

    // A control that goes away with the focus (the footer's button while its
    // removal runs, a row's control as the list is read again) hands it on
    // to the list once the removal has ended, else to the header's button;
    // never to a button that removes (the footer's, the banner's Empty
    // Trash), so no key lands on a removal.
    FocusKeeper {
        scope: pane
        heirs: ["rows", "headerPrimary", "headerSecondary"]
        yields: ["removal", "emptyTrash"]
        ready: !paneModel.isDeleting
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: PaneKit.sidePadding
            Layout.rightMargin: PaneKit.sidePadding
            Layout.topMargin: 16
            Layout.bottomMargin: 12
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 2

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: paneModel.headerTitle
                    textFormat: Text.PlainText
                    font: Theme.paneTitleFont
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    text: paneModel.statusLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Fonts.text(12, Font.Normal)
                    color: Theme.textSubtitle
                }
            }
            SecondaryButton {
                objectName: "headerSecondary"
                Layout.alignment: Qt.AlignTop
                visible: !paneModel.headerActionIsPrimary
                title: paneModel.headerActionTitle
                onClicked: paneModel.headerAction()
                Keys.onReturnPressed: paneModel.headerAction()
            }
            PrimaryButton {
                objectName: "headerPrimary"
                Layout.alignment: Qt.AlignTop
                visible: paneModel.headerActionIsPrimary
                title: paneModel.headerActionTitle
                onClicked: paneModel.headerAction()
                Keys.onReturnPressed: paneModel.headerAction()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        Loader {
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: paneModel.content === SystemDataRules.Analysing ? progressView
                : paneModel.content === SystemDataRules.Result ? resultView : emptyView
        }
    }

    // The views below are made by the content loader; they read the pane's
    // model by its id from this file's context.
    // qmllint disable unqualified
    Component {
        id: emptyView
        Flickable {
            objectName: "emptyScroll"
            contentHeight: emptyState.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            SystemDataEmptyState {
                id: emptyState
                width: parent.width
            }
        }
    }

    Component {
        id: progressView
        SystemDataProgress {
            pane: paneModel
        }
    }

    Component {
        id: resultView
        ColumnLayout {
            spacing: 0

            SystemDataBanner {
                objectName: "banner"
                Layout.fillWidth: true
                visible: paneModel.hasRemoval
                pane: paneModel
            }

            ColumnLayout {
                objectName: "removableSummary"
                Layout.fillWidth: true
                Layout.leftMargin: PaneKit.sidePadding
                Layout.rightMargin: PaneKit.sidePadding
                Layout.topMargin: 18
                Layout.bottomMargin: 6
                spacing: 10

                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 10
                    Rectangle {
                        id: removablePart
                        objectName: "removablePart"
                        width: parent.width * paneModel.removableShare
                        height: parent.height
                        radius: 3
                        color: Theme.accent
                    }
                    Rectangle {
                        x: removablePart.width + 1
                        width: Math.max(0, parent.width - x)
                        height: parent.height
                        radius: 3
                        color: SystemDataRules.usedFill
                    }
                }
                RowLayout {
                    spacing: 20
                    Repeater {
                        model: [
                            { text: paneModel.removableKey, color: Theme.accent },
                            { text: paneModel.shownOnlyKey, color: SystemDataRules.usedFill }
                        ]
                        RowLayout {
                            id: summaryKey
                            required property var modelData
                            spacing: 7
                            Rectangle {
                                implicitWidth: 8
                                implicitHeight: 8
                                radius: 2
                                color: summaryKey.modelData.color
                            }
                            Text {
                                text: summaryKey.modelData.text
                                textFormat: Text.PlainText
                                font: Fonts.text(12, Font.Normal)
                                color: Theme.textSubtitle
                            }
                        }
                    }
                }
            }

            // Tab goes through the rows' controls as drawn, and a control it
            // reaches is scrolled into sight.
            DrawnTabOrder {
                view: list
            }

            ListView {
                id: list
                objectName: "rows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                model: paneModel.rows
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                // The list opens at its top, the ring first. While it is there,
                // a header that grows as it lays out (the legend's rows) keeps
                // it there; once the user has scrolled, new results (a removal,
                // a re-check) leave the place alone.
                property bool pinnedToTop: true
                Component.onCompleted: positionViewAtBeginning()
                onContentYChanged: pinnedToTop = contentY <= originY + 0.5
                onOriginYChanged: if (pinnedToTop) positionViewAtBeginning()
                // A re-check replaces the rows at once: the place the user
                // scrolled to is taken back afterwards.
                property real keptY: NaN
                Timer {
                    id: keptPlace
                    interval: 0
                    onTriggered: {
                        if (isNaN(list.keptY))
                            return
                        list.forceLayout()
                        list.contentY = list.keptY
                        list.keptY = NaN
                    }
                }

                header: Column {
                    width: ListView.view ? ListView.view.width : 0
                    SystemDataOverview {
                        width: parent.width
                        pane: paneModel
                    }
                    ColumnHeader {
                        objectName: "columnHeader"
                        width: parent.width
                        columns: SystemDataRules.columns
                    }
                }

                delegate: DelegateChooser {
                    role: "kind"
                    DelegateChoice {
                        roleValue: TwoLevelModel.Group
                        SystemDataCategoryRow {
                            width: ListView.view.width
                            pane: paneModel
                        }
                    }
                    DelegateChoice {
                        roleValue: TwoLevelModel.Detail
                        SystemDataItemRow {
                            width: ListView.view.width
                            pane: paneModel
                        }
                    }
                }

                Connections {
                    target: paneModel.rows
                    function onModelAboutToBeReset() {
                        list.keptY = list.pinnedToTop ? NaN : list.contentY
                    }
                    function onModelReset() {
                        // After the view has laid out the new rows.
                        if (!isNaN(list.keptY))
                            keptPlace.restart()
                    }
                }

                Connections {
                    target: paneModel
                    function onFocusRequested(group) {
                        list.positionViewAtIndex(paneModel.rows.rowOfGroup(group), ListView.Beginning)
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.separator
            }

            ToolFooter {
                objectName: "footer"
                Layout.fillWidth: true
                selectionSummary: paneModel.footerSummary
                explanation: SystemDataRules.footerExplanation
                buttonTitle: paneModel.footerButtonTitle
                isEnabled: paneModel.footerEnabled
                isBusy: paneModel.isDeleting
                progress: paneModel.deleteProgress
                stopAction: () => paneModel.stopRemoval()
                action: () => paneModel.requestRemoval()
            }
        }
    }

    // qmllint enable unqualified

    SystemDataAlert {
        pane: paneModel
    }
    ForGoodDialog {
        objectName: "systemDataEmptyTrashDialog"
        from: ForGoodGate.SystemDataBanner
    }
}
