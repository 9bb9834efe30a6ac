pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Morvane

// ScanningTable: what the smart-scan screen shows while a scan runs: the
// progress bar, the column titles, one row per category found so far (each
// enters once, fading up, 80 ms after the one before it, from the seventh
// on all after 480 ms), the highlighted row of the category under way (once
// the finished rows have entered, with the bytes its walk has counted so
// far), and a foot line counting categories with the bytes found so far. It
// only reads the state; it has no controls. Fills its parent.
//
//   appState        the AppState to show
//   progress        the scan's fraction (default: appState.scanProgress)
//   arrivalStep     ms between two rows' entries (tests shorten it)
//   arrivalDuration ms one entry takes
//   arrivals        read-only: how many row entries have started
//
// Rows come from the results model as inserts, so a new category adds one
// row and the rows already shown stay as they are.
//
//   ScanningTable { anchors.fill: parent; appState: AppState }
Item {
    id: root

    property var appState: null
    property real progress: appState ? appState.scanProgress : 0
    property int arrivalStep: ScanningTableKit.arrivalStep
    property int arrivalDuration: ScanningTableKit.arrivalDuration
    readonly property int arrivals: table.arrivals
    readonly property alias listView: list

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    ScanningTableModel {
        id: table
        appState: root.appState
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 4
        spacing: 0

        ScanningProgressBar {
            objectName: "progressBar"
            Layout.fillWidth: true
            Layout.leftMargin: PaneKit.sidePadding
            Layout.rightMargin: PaneKit.sidePadding
            Layout.bottomMargin: 14
            progress: root.progress
            isMeasuring: table.isMeasuring
        }

        ColumnHeader {
            objectName: "columnHeader"
            Layout.fillWidth: true
            columns: ScanningTableKit.columns
        }

        ListView {
            id: list
            objectName: "rows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // As tall as its rows, so the row under way follows right after them.
            Layout.maximumHeight: contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.appState ? root.appState.results : null
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: Item {
                id: row

                required property int index
                required property string categoryId
                required property string name
                required property int safety
                required property int itemCount
                required property double totalSize

                // 0 before the row has entered, 1 once it has.
                property real shown: table.hasArrived(categoryId) ? 1 : 0

                objectName: "foundRow"
                width: ListView.view.width
                implicitHeight: body.implicitHeight

                ScanningFoundRow {
                    id: body
                    width: parent.width
                    y: (1 - row.shown) * ScanningTableKit.arrivalOffset
                    opacity: row.shown
                    name: row.name
                    safety: row.safety
                    items: row.itemCount
                    bytes: row.totalSize
                }

                SequentialAnimation {
                    id: arrival
                    PauseAnimation {
                        duration: ScanningTableKit.arrivalSlot(row.index) * root.arrivalStep
                    }
                    NumberAnimation {
                        target: row
                        property: "shown"
                        to: 1
                        duration: root.arrivalDuration
                        easing.type: Easing.OutCubic
                    }
                    ScriptAction {
                        script: table.endArrival(row.categoryId)
                    }
                }

                Component.onCompleted: {
                    if (!table.beginArrival(categoryId))
                        return;
                    if (AnimationClock.reduceMotion) {
                        row.shown = 1;
                        table.endArrival(categoryId);
                    } else {
                        arrival.start();
                    }
                }
                // A row that goes before its entry ends holds back nothing.
                Component.onDestruction: table.endArrival(categoryId)
            }
        }

        // The category under way, under the finished rows.
        ScanningFoundRow {
            objectName: "inProgressRow"
            Layout.fillWidth: true
            visible: table.showsInProgressRow
            inProgress: true
            name: table.inProgressName
            items: table.inProgressItems
            bytes: table.inProgressBytes

            Rectangle {
                z: -1
                anchors.fill: parent
                color: ScanningTableKit.inProgressFill
            }
        }

        Item {
            Layout.fillHeight: true
        }

        Rectangle {
            objectName: "footLine"
            Layout.fillWidth: true
            implicitHeight: foot.implicitHeight + 28
            color: Theme.panelFill

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.separator
            }

            RowLayout {
                id: foot
                anchors.fill: parent
                anchors.leftMargin: PaneKit.sidePadding
                anchors.rightMargin: PaneKit.sidePadding
                spacing: 6

                Text {
                    objectName: "progressLabel"
                    text: table.progressLabel
                    textFormat: Text.PlainText
                    font: Fonts.text(13, Font.Normal)
                    color: Theme.textSubtitle
                }

                Item {
                    Layout.fillWidth: true
                }

                ByteText {
                    objectName: "foundBytes"
                    bytes: table.foundBytes
                    size: 13
                    weight: Font.DemiBold
                    color: Theme.textPrimary
                }

                Text {
                    text: ScanningTableKit.foundText
                    textFormat: Text.PlainText
                    font: Fonts.text(13, Font.Normal)
                    color: Theme.textSubtitle
                }
            }
        }
    }
}
