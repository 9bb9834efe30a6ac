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
// many items a category holds; a row kept for reuse is hidden, so the
// controls of a closed category are no Tab stops. Fills its parent.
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

    // Tab follows the rows as drawn, top to bottom: rows made later (the
    // items of a category just opened) are put in their place.
    function orderForTab() {
        const shown = Array.from(list.contentItem.children).filter(row => row.visible);
        shown.sort((a, b) => a.y - b.y);
        for (let i = 1; i < shown.length; ++i)
            shown[i].stackAfter(shown[i - 1]);
    }

    // Down on an open category goes to its first item's first control.
    function enterItems(categoryIndex: int): bool {
        const next = list.itemAtIndex(categoryIndex + 1);
        if (!next || next.objectName !== "itemRow")
            return false;
        const stop = next.nextItemInFocusChain(true);
        for (let up = stop; up; up = up.parent) {
            if (up === next) {
                stop.forceActiveFocus(Qt.TabFocusReason);
                return true;
            }
        }
        return false;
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
            // The rows' own controls take the focus: the list keeps no
            // current row that would pull the focus to itself when rows
            // come or go, and leaves the arrow keys to the rows.
            currentIndex: -1
            keyNavigationEnabled: false
            onContentHeightChanged: Qt.callLater(root.orderForTab)
            onCountChanged: Qt.callLater(root.orderForTab)

            Connections {
                target: list.contentItem
                function onChildrenChanged() {
                    Qt.callLater(root.orderForTab);
                }
            }
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: DelegateChooser {
                role: "rowKind"

                DelegateChoice {
                    roleValue: ReviewTableModel.CategoryRow

                    Item {
                        id: categoryRow

                        required property int index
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
                        // A row kept for reuse is only not drawn: hidden, its
                        // controls are no Tab stops.
                        ListView.onPooled: categoryRow.visible = false
                        ListView.onReused: {
                            categoryRow.visible = true;
                            Qt.callLater(root.orderForTab);
                        }
                        implicitHeight: group.implicitHeight

                        HoverHandler {
                            id: hover
                        }

                        ToolGroupRow {
                            id: group
                            anchors.fill: parent
                            selection: categoryRow.selectionState
                            selectable: categoryRow.selectable
                            isExpanded: categoryRow.isExpanded
                            title: categoryRow.name
                            selectionAction: () => rows.toggleCategorySelection(categoryRow.groupIndex)
                            expandAction: () => rows.toggleCategoryExpanded(categoryRow.groupIndex)
                            Keys.onDownPressed: event => {
                                event.accepted = categoryRow.isExpanded && root.enterItems(categoryRow.index);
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
                        // A row kept for reuse is only not drawn: hidden, its
                        // controls are no Tab stops.
                        ListView.onPooled: itemRow.visible = false
                        ListView.onReused: {
                            itemRow.visible = true;
                            Qt.callLater(root.orderForTab);
                        }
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
                        // A row kept for reuse is only not drawn: hidden, its
                        // controls are no Tab stops.
                        ListView.onPooled: moreRow.visible = false
                        ListView.onReused: {
                            moreRow.visible = true;
                            Qt.callLater(root.orderForTab);
                        }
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
