pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Morvane

// ReviewTable: the smart scan's findings once a scan has ended: one row per
// category (selection box, chevron, name, safety, item count, size; its
// description as tooltip) and, below an expanded category, its items largest
// first: eight, and the rest after "Show <n> more". A press on a category's
// box selects all of its items (none when all were selected) and never
// expands; a press anywhere else on the row expands or collapses it. Shows
// the selection and the expanded categories of appState and changes them
// only through its operations. An item that cannot go shows a warning mark
// and its reason as tooltip; a box that cannot be ticked is dimmed. Rows are built only while on screen, however
// many items a category holds. Fills its parent.
//
// Keys: Tab and Shift+Tab go through the rows' controls as drawn, top to
// bottom; on a category Space ticks it, Right opens it and Left closes it,
// the focus staying on it, and Down enters an open category's items. A row
// set aside for reuse is hidden, so its controls are no Tab stops.
//
//   appState  the AppState to show
//   model     read-only: the rows (ReviewTableModel)
//   listView  read-only: the ListView of the rows
//
//   ReviewTable { appState: AppState }
Item {
    id: root

    property var appState: null
    readonly property alias model: rows
    readonly property alias listView: list

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    ReviewTableModel {
        id: rows
        appState: root.appState
    }

    DrawnTabOrder {
        id: tabOrder
        view: list
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnHeader {
            objectName: "columnHeader"
            Layout.fillWidth: true
            columns: rows.columns
        }

        ListView {
            id: list
            objectName: "rows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: rows
            // The rows' own controls take the focus: the list keeps no current
            // row, which would take the focus back whenever rows come or go.
            currentIndex: -1
            keyNavigationEnabled: false
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: DelegateChooser {
                role: "rowKind"

                DelegateChoice {
                    roleValue: ReviewTableModel.CategoryRow

                    Item {
                        id: categoryRow

                        required property int groupIndex
                        required property bool isExpanded
                        required property string name
                        required property string subtitle
                        required property int safety
                        required property int itemCount
                        required property double totalSize
                        required property int selectionState
                        required property bool selectable

                        objectName: "categoryRow"
                        width: ListView.view.width
                        ListView.onPooled: categoryRow.visible = false
                        ListView.onReused: categoryRow.visible = true
                        implicitHeight: group.implicitHeight

                        HoverHandler {
                            id: hover
                        }

                        ToolGroupRow {
                            id: group
                            objectName: "category " + categoryRow.name
                            anchors.fill: parent
                            selection: categoryRow.selectionState
                            selectable: categoryRow.selectable
                            isExpanded: categoryRow.isExpanded
                            title: categoryRow.name
                            selectionAction: () => rows.toggleCategorySelection(categoryRow.groupIndex)
                            expandAction: () => rows.toggleCategoryExpanded(categoryRow.groupIndex)
                            Keys.onDownPressed: event => {
                                event.accepted = categoryRow.isExpanded && tabOrder.step(group, true);
                            }

                            Item {
                                Layout.preferredWidth: 84
                                implicitHeight: tag.implicitHeight

                                SafetyTag {
                                    id: tag
                                    level: categoryRow.safety
                                }
                            }

                            Text {
                                objectName: "itemCount"
                                Layout.preferredWidth: 56
                                horizontalAlignment: Text.AlignRight
                                text: String(categoryRow.itemCount)
                                textFormat: Text.PlainText
                                font: Fonts.text(12, Font.Normal)
                                color: Theme.textSubtitle
                            }

                            ByteText {
                                objectName: "categorySize"
                                Layout.preferredWidth: 80
                                horizontalAlignment: Text.AlignRight
                                bytes: categoryRow.totalSize
                                size: 13
                                weight: Font.DemiBold
                            }
                        }

                        HelpTip {
                            text: categoryRow.subtitle
                            visible: hover.hovered && categoryRow.subtitle !== ""
                        }
                    }
                }

                DelegateChoice {
                    roleValue: ReviewTableModel.ItemRow

                    ReviewItemRow {
                        id: itemRow

                        required property int groupIndex
                        required property int detailIndex
                        required property double size
                        required name
                        required path
                        required displayPath
                        required dateText
                        required selected
                        required selectable
                        required reason
                        required symbol
                        required symbolColor

                        objectName: "itemRow"
                        width: ListView.view.width
                        ListView.onPooled: itemRow.visible = false
                        ListView.onReused: itemRow.visible = true
                        bytes: itemRow.size
                        onToggled: rows.toggleItemSelection(itemRow.groupIndex, itemRow.detailIndex)
                    }
                }

                DelegateChoice {
                    roleValue: ReviewTableModel.MoreRow

                    Item {
                        id: moreRow

                        required property int groupIndex
                        required property string name

                        objectName: "moreRow"
                        width: ListView.view.width
                        ListView.onPooled: moreRow.visible = false
                        ListView.onReused: moreRow.visible = true
                        implicitHeight: more.implicitHeight + 16

                        Rectangle {
                            anchors.fill: parent
                            color: PaneKit.detailRowFill
                        }

                        PlainButton {
                            id: more
                            objectName: "showMore"
                            x: rows.moreIndent
                            anchors.verticalCenter: parent.verticalCenter
                            title: moreRow.name
                            onClicked: rows.showAllItems(moreRow.groupIndex)
                        }

                        Rectangle {
                            width: parent.width
                            height: 1
                            anchors.bottom: parent.bottom
                            color: Theme.rowSeparator
                        }
                    }
                }
            }
        }
    }
}
